/*
 * Runs Hamlib rotators behind the library interface: each rotator created here starts a detached
 * thread that takes requests from a mutex-guarded queue in order, makes the library calls, and
 * posts each answer to the event loop. The queue lives in a block shared by the rotator and its
 * thread. The answer handler is reached through a weak pointer, so answers delivered after the
 * rotator is gone find nothing to call. An Open request must succeed before the other requests
 * reach the library; until then they are answered with an error. Listing models and reading the
 * version run on the caller's thread.
 */
#include "platform/hamlib/HamlibLibrary.h"

#include <hamlib/rotator.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace kolt {

namespace {

// The library writes its debugging to standard error unless told not to, and
// loads its backends once for the whole process.
void prepareLibrary() {
    // call_once runs the setup a single time, even when several rotator threads open at once and
    // models() is called from the loop.
    static std::once_flag once;
    std::call_once(once, [] {
        rig_set_debug(RIG_DEBUG_NONE);
        rot_load_all_backends();
    });
}

// Keeps only the first line of the library's text, so "abc\ndef" becomes "abc". A null text, or
// one that starts with a line break, becomes "error " plus the code, such as "error -1".
std::string errorText(int code) {
    const char* text = rigerror2(code);
    std::string s = text ? text : "";
    // The library's words end in a line break, some with its own trace after it.
    const std::size_t end = s.find_first_of("\r\n");
    if (end != std::string::npos) s.resize(end);
    return s.empty() ? "error " + std::to_string(code) : s;
}

int setConf(ROT* rot, const char* name, const std::string& value) {
    // A name the backend does not know gives -RIG_EINVAL without setting anything, so a misspelt
    // config token fails the whole open.
    const token_t token = rot_token_lookup(rot, name);
    if (token == RIG_CONF_END) return -RIG_EINVAL;
    return rot_set_conf(rot, token, value.c_str());
}

// What the queue holds between the loop and the worker's thread. The
// thread keeps it alive as long as it runs, so a rotator dropped while a
// call blocks lets that call finish without anyone waiting for it.
struct Shared {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<LibraryRequest> requests;
    // Set only by the rotator's destructor. The thread sees it at its next look at the queue and
    // stops, even if requests remain.
    bool abandoned = false;
};

class HamlibRotator : public LibraryRotator {
  public:
    explicit HamlibRotator(EventLoop& loop) {
        // The thread copies the shared block, a weak pointer and the loop, but never this, so
        // nothing it does reaches the rotator after the rotator is destroyed.
        std::thread([shared = shared_, token = std::weak_ptr<Handler>(handler_), &loop] {
            run(*shared, token, loop);
        }).detach();
    }

    // The flag and the cleared queue are set under the lock the thread waits on. The thread
    // finishes any call it is in, then closes the library's rotator on its own thread.
    ~HamlibRotator() override {
        std::lock_guard<std::mutex> lock(shared_->mutex);
        shared_->abandoned = true;
        shared_->requests.clear();
        shared_->wake.notify_all();
    }

    // Requests run one at a time in the order submitted, and each one carried out posts exactly
    // one answer.
    void submit(const LibraryRequest& request) override {
        std::lock_guard<std::mutex> lock(shared_->mutex);
        shared_->requests.push_back(request);
        shared_->wake.notify_all();
    }

    // Posted answers look up this slot when they are delivered, so a new handler also receives
    // answers that were posted before it was set.
    void setAnswerHandler(std::function<void(const LibraryAnswer&)> handler) override {
        *handler_ = std::move(handler);
    }

  private:
    using Handler = std::function<void(const LibraryAnswer&)>;

    static void run(Shared& shared, std::weak_ptr<Handler> token, EventLoop& loop) {
        ROT* rot = nullptr;
        for (;;) {
            LibraryRequest request;
            {
                std::unique_lock<std::mutex> lock(shared.mutex);
                // The predicate guards against spurious wake-ups and returns at once if requests
                // arrived before the wait.
                shared.wake.wait(lock,
                                 [&] { return shared.abandoned || !shared.requests.empty(); });
                if (shared.abandoned) break;
                request = shared.requests.front();
                shared.requests.pop_front();
            }
            const LibraryAnswer answer = carryOut(rot, request);
            // The token is checked on the loop's thread, where the handler
            // lives and dies; the loop itself outlives every rotator.
            loop.post([token, answer] {
                if (const auto handler = token.lock(); handler && *handler) (*handler)(answer);
            });
        }
        close(rot);
    }

    static void close(ROT*& rot) {
        if (!rot) return;
        rot_close(rot);
        rot_cleanup(rot);
        rot = nullptr;
    }

    static LibraryAnswer carryOut(ROT*& rot, const LibraryRequest& request) {
        LibraryAnswer answer;
        answer.to = request.kind;
        using Kind = LibraryRequest::Kind;
        // Open closes any rotator already open, then opens anew. Close on a rotator that is not
        // open answers with code 0. Every other kind, with nothing open, returns early with its
        // own text, so errorText is not used for it.
        if (request.kind == Kind::Open) {
            close(rot);
            answer.code = open(rot, request.opening, answer.range);
        } else if (request.kind == Kind::Close) {
            close(rot);
        } else if (!rot) {
            answer.code = -RIG_EINVAL;
            answer.error = "the rotator is not open";
            return answer;
        } else {
            answer.code = call(rot, request, answer);
        }
        // Only a nonzero code with no text of its own gets the library's words.
        if (answer.code != 0 && answer.error.empty()) answer.error = errorText(answer.code);
        return answer;
    }

    static int open(ROT*& rot, const LibraryOpening& opening, LibraryRange& range) {
        prepareLibrary();
        rot = rot_init(opening.model);
        if (!rot) return -RIG_ENIMPL;
        int code = 0;
        // An empty device or a speed of 0 leaves the backend's own default in place.
        if (!opening.device.empty()) code = setConf(rot, "rot_pathname", opening.device);
        if (code == 0 && opening.speed > 0)
            code = setConf(rot, "serial_speed", std::to_string(opening.speed));
        // "token=value,token=value"
        std::size_t from = 0;
        // "a=1,,b=2" sets a, skips the empty piece, then sets b. A trailing comma ends the loop,
        // because from then equals the size. A piece without '=' stops the open with -RIG_EINVAL.
        while (code == 0 && from < opening.config.size()) {
            std::size_t end = opening.config.find(',', from);
            if (end == std::string::npos) end = opening.config.size();
            const std::string pair = opening.config.substr(from, end - from);
            from = end + 1;
            const std::size_t eq = pair.find('=');
            if (pair.empty()) continue;
            if (eq == std::string::npos) {
                code = -RIG_EINVAL;
                break;
            }
            code = setConf(rot, pair.substr(0, eq).c_str(), pair.substr(eq + 1));
        }
        // On any failure the library's rotator is freed and rot is left null, so later requests
        // are answered "not open".
        if (code == 0) code = rot_open(rot);
        if (code != 0) {
            rot_cleanup(rot);
            rot = nullptr;
            return code;
        }
        const rot_state& s = rot->state;
        range.minAzimuth = s.min_az;
        range.maxAzimuth = s.max_az;
        range.minElevation = s.min_el;
        range.maxElevation = s.max_el;
        // Elevation counts only when the model claims it and its range is not empty; for example,
        // min_el 0 and max_el 0 give false.
        range.elevation = (rot->caps->rot_type & ROT_FLAG_ELEVATION) != 0 && s.max_el > s.min_el;
        range.maker = rot->caps->mfg_name ? rot->caps->mfg_name : "";
        range.name = rot->caps->model_name ? rot->caps->model_name : "";
        return 0;
    }

    static int call(ROT* rot, const LibraryRequest& request, LibraryAnswer& answer) {
        using Kind = LibraryRequest::Kind;
        switch (request.kind) {
            case Kind::ReadPosition: {
                azimuth_t az = 0;
                elevation_t el = 0;
                const int code = rot_get_position(rot, &az, &el);
                answer.azimuth = az;
                answer.elevation = el;
                return code;
            }
            case Kind::SetPosition:
                return rot_set_position(rot, static_cast<azimuth_t>(request.azimuth),
                                        static_cast<elevation_t>(request.elevation));
            case Kind::Stop:
                return rot_stop(rot);
            case Kind::Park:
                return rot_park(rot);
            case Kind::Move: {
                // The initial value only matters for a move value outside the four cases below.
                int direction = ROT_MOVE_LEFT;
                switch (request.move) {
                    case LibraryMove::Left:
                        direction = ROT_MOVE_LEFT;
                        break;
                    case LibraryMove::Right:
                        direction = ROT_MOVE_RIGHT;
                        break;
                    case LibraryMove::Up:
                        direction = ROT_MOVE_UP;
                        break;
                    case LibraryMove::Down:
                        direction = ROT_MOVE_DOWN;
                        break;
                }
                // A speed of 0 or less asks the backend to keep its current speed.
                return rot_move(rot, direction,
                                request.speed > 0 ? request.speed : ROT_SPEED_NOCHANGE);
            }
            // carryOut handles these kinds before calling here, so these cases are never reached
            // from it.
            case Kind::Open:
            case Kind::Close:
                break;
        }
        return 0;
    }

    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
    std::shared_ptr<Handler> handler_ = std::make_shared<Handler>();
};

// data is the vector that models() passes in. Null maker and model names become empty strings.
int addModel(const rot_caps* caps, rig_ptr_t data) {
    auto* list = static_cast<std::vector<LibraryModel>*>(data);
    list->push_back({static_cast<int>(caps->rot_model), caps->mfg_name ? caps->mfg_name : "",
                     caps->model_name ? caps->model_name : ""});
    return 1;  // go on
}

}  // namespace

HamlibLibrary::HamlibLibrary(EventLoop& loop) : loop_(loop) {}

std::string HamlibLibrary::version() const {
    std::string v = hamlib_version;
    return v;
}

std::vector<LibraryModel> HamlibLibrary::models() const {
    prepareLibrary();
    std::vector<LibraryModel> list;
    rot_list_foreach(addModel, &list);
    // The library lists models in its own order; sorting by number gives callers a fixed order.
    std::sort(list.begin(), list.end(),
              [](const LibraryModel& a, const LibraryModel& b) { return a.number < b.number; });
    return list;
}

std::unique_ptr<LibraryRotator> HamlibLibrary::createRotator() {
    return std::make_unique<HamlibRotator>(loop_);
}

}  // namespace kolt
