// What other programs write into the hub's items and what a tracker
// publishes. Every command names a whole number, or no number at all; the
// tracker's angles are whole and finite, and its satellite's name is what
// stands before " AZ:".

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "hub/network/DdeItems.h"
#include "hub/network/NovaClient.h"

namespace {

void wholeOrNone(const kolt::DdeCommand& c) {
    if (c.kind == kolt::DdeCommand::Kind::None && c.value != 0) std::abort();
    if (!std::isnan(c.value) && c.value != std::floor(c.value)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    wholeOrNone(kolt::readAzimuthItem(text));
    const kolt::DdeCommand pst = kolt::readPositionItem(text);
    if (pst.kind == kolt::DdeCommand::Kind::AnswerAzimuth ||
        pst.kind == kolt::DdeCommand::Kind::AnswerElevation ||
        pst.kind == kolt::DdeCommand::Kind::Quit)
        std::abort();
    if (!std::isnan(pst.value) && !std::isfinite(pst.value)) std::abort();
    for (const char* item : {"PRESETAZ1", "PRESETELEVATION", "AZIMUTH"}) {
        const kolt::DdeCommand preset = kolt::readPresetItem(item, text);
        if (!std::isnan(preset.value) && !std::isfinite(preset.value)) std::abort();
    }
    const kolt::NovaText nova = kolt::readNovaText(text);
    for (const double v : {nova.azimuth, nova.elevation}) {
        if (!std::isfinite(v) || v != std::floor(v)) std::abort();
    }
    if (nova.satellite) {
        if (text.substr(nova.satellite->size(), 4) != " AZ:") std::abort();
        if (nova.satellite->find(" AZ:") != std::string::npos) std::abort();
    }
    return 0;
}
