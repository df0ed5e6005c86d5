/*
 * Splits chunked input at LF, carrying the unfinished line across feed calls in pending_. An
 * overlong line is dropped without its bytes being kept.
 */
#include "hub/core/LineFramer.h"

namespace kolt {

std::vector<LineFramer::Line> LineFramer::feed(std::string_view bytes) {
    std::vector<Line> lines;
    while (!bytes.empty()) {
        const std::size_t end = bytes.find('\n');
        const std::string_view part = bytes.substr(0, end);
        // One byte more than the limit holds the CR of a CR LF line.
        if (!overflowed_ && pending_.size() + part.size() > maxLine_ + 1) {
            overflowed_ = true;
            pending_.clear();
        }
        if (!overflowed_) pending_.append(part);
        if (end == std::string_view::npos) break;
        bytes.remove_prefix(end + 1);
        lines.push_back(take());
    }
    return lines;
}

std::optional<LineFramer::Line> LineFramer::finish() {
    // A last LF leaves pending_ empty, so finish yields nothing.
    if (pending_.empty() && !overflowed_) return std::nullopt;
    return take();
}

LineFramer::Line LineFramer::take() {
    if (!pending_.empty() && pending_.back() == '\r') pending_.pop_back();
    Line line;
    line.tooLong = overflowed_ || pending_.size() > maxLine_;
    if (!line.tooLong) line.text = std::move(pending_);
    pending_.clear();
    overflowed_ = false;
    return line;
}

}  // namespace kolt
