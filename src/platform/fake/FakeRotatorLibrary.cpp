/*
 * Simulates rotator library calls on the event loop's clock. Each rotator that FakeRotatorLibrary
 * creates queues the requests submitted to it. It carries them out one at a time, each after a
 * timer interval of callMs plus blockMs. carryOut records the request in the library's shared
 * requests list and builds the answer from the library's current fields, so every rotator of one
 * library sees the same position and errors.
 */
#include "platform/fake/FakeRotatorLibrary.h"

#include <algorithm>

namespace kolt {

class FakeLibraryRotator : public LibraryRotator {
  public:
    FakeLibraryRotator(FakeRotatorLibrary& library, EventLoop& loop)
        : library_(library), timer_(loop.createTimer()) {
        timer_->setHandler([this] { answerNext(); });
    }
    ~FakeLibraryRotator() override { timer_->setHandler(nullptr); }

    void submit(const LibraryRequest& request) override {
        queue_.push_back(request);
        // Only an idle timer starts a call; a request submitted while a call is under way waits in
        // the queue.
        if (!timer_->isActive()) startCall();
    }

    void setAnswerHandler(std::function<void(const LibraryAnswer&)> handler) override {
        handler_ = std::move(handler);
    }

  private:
    void startCall() {
        // At least 1 ms: with callMs 50 and blockMs 0 a call takes 50 ms, and with both 0 it takes
        // 1 ms.
        timer_->setInterval(std::max(1, library_.callMs + library_.blockMs));
        timer_->start();
    }

    void answerNext() {
        timer_->stop();
        if (queue_.empty()) return;
        const LibraryRequest request = queue_.front();
        queue_.pop_front();
        const LibraryAnswer answer = library_.carryOut(request);
        // The next call is timed before the handler runs, so requests the handler submits queue
        // behind those already waiting.
        if (!queue_.empty()) startCall();
        if (handler_) handler_(answer);
    }

    FakeRotatorLibrary& library_;
    std::unique_ptr<Timer> timer_;
    std::deque<LibraryRequest> queue_;
    std::function<void(const LibraryAnswer&)> handler_;
};

std::unique_ptr<LibraryRotator> FakeRotatorLibrary::createRotator() {
    ++rotatorsCreated;
    return std::make_unique<FakeLibraryRotator>(*this, loop_);
}

int FakeRotatorLibrary::count(LibraryRequest::Kind kind) const {
    return static_cast<int>(
        std::count_if(requests.begin(), requests.end(),
                      [kind](const LibraryRequest& r) { return r.kind == kind; }));
}

LibraryAnswer FakeRotatorLibrary::carryOut(const LibraryRequest& request) {
    requests.push_back(request);
    LibraryAnswer answer;
    answer.to = request.kind;
    using Kind = LibraryRequest::Kind;
    const auto fail = [&](int code) {
        answer.code = code;
        answer.error = errorText;
    };
    switch (request.kind) {
        case Kind::Open:
            if (openError) {
                fail(openError);
            } else {
                answer.range = range;
            }
            break;
        case Kind::ReadPosition:
            if (readError) {
                fail(readError);
            } else {
                answer.azimuth = azimuth;
                answer.elevation = elevation;
            }
            break;
        case Kind::SetPosition:
            // A set position takes effect at once and is not checked against range or any error
            // setting.
            azimuth = request.azimuth;
            elevation = request.elevation;
            break;
        case Kind::Close:
        case Kind::Stop:
        case Kind::Park:
        case Kind::Move:
            break;
    }
    return answer;
}

}  // namespace kolt
