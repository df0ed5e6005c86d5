#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kolt {

// A rotator model of the rotator library: its number, maker and name.
struct LibraryModel {
    int number = 0;
    std::string maker;
    std::string name;
};

// What a worker is asked to open.
struct LibraryOpening {
    int model = 0;
    // A serial device, or host:port for a network backend; empty for the
    // backend's own default.
    std::string device;
    int speed = 0;  // 0: the backend's default
    // "token=value,…": the backend's own settings.
    std::string config;
};

// What an opened backend can turn to.
struct LibraryRange {
    double minAzimuth = 0;
    double maxAzimuth = 360;
    double minElevation = 0;
    double maxElevation = 90;
    bool elevation = false;
    std::string maker;
    std::string name;
};

enum class LibraryMove { Left, Right, Up, Down };

struct LibraryRequest {
    enum class Kind { Open, Close, ReadPosition, SetPosition, Stop, Park, Move };
    Kind kind = Kind::ReadPosition;
    LibraryOpening opening;  // Open
    double azimuth = 0;      // SetPosition
    double elevation = 0;    // SetPosition
    LibraryMove move = LibraryMove::Left;
    int speed = 0;  // Move, in the library's units; 0 for its default
};

struct LibraryAnswer {
    LibraryRequest::Kind to = LibraryRequest::Kind::ReadPosition;
    // 0 when done; otherwise the library's (negative) error code.
    int code = 0;
    // The library's own words for the error.
    std::string error;
    double azimuth = 0;    // ReadPosition
    double elevation = 0;  // ReadPosition
    LibraryRange range;    // Open
    bool ok() const { return code == 0; }
};

// One rotator opened through the library, on a thread of its own: the
// library's calls block (serial timeouts, retries), and the hub's loop must
// not. A request is answered on the loop, in order; the caller keeps one
// request at a time in flight.
class LibraryRotator {
  public:
    virtual ~LibraryRotator() = default;
    virtual void submit(const LibraryRequest& request) = 0;
    // Where the answers go, on the loop's thread.
    virtual void setAnswerHandler(std::function<void(const LibraryAnswer&)> handler) = 0;
};

class RotatorLibrary {
  public:
    virtual ~RotatorLibrary() = default;
    // Empty when the hub was built without the library.
    virtual std::string version() const = 0;
    virtual std::vector<LibraryModel> models() const = 0;
    // A worker of its own for one rotator; null when the library is missing.
    virtual std::unique_ptr<LibraryRotator> createRotator() = 0;
};

}  // namespace kolt
