#pragma once

#include <deque>
#include <vector>

#include "platform/EventLoop.h"
#include "platform/RotatorLibrary.h"

namespace kolt {

// The rotator library on the virtual clock: one simulated backend whose
// every call takes callMs (and blockMs more while set), whose errors a test
// sets, and which keeps every request it was given.
class FakeRotatorLibrary : public RotatorLibrary {
  public:
    explicit FakeRotatorLibrary(EventLoop& loop) : loop_(loop) {}

    std::string version() const override { return "4.5.4 (fake)"; }
    std::vector<LibraryModel> models() const override { return modelList; }
    std::unique_ptr<LibraryRotator> createRotator() override;

    std::vector<LibraryModel> modelList = {{1, "Hamlib", "Dummy"},
                                           {2, "Hamlib", "NET rotctl"},
                                           {601, "Yaesu", "GS-232A"},
                                           {603, "Yaesu", "GS-232B"},
                                           {901, "SPID", "Rot2Prog"}};
    LibraryRange range = {-180, 450, 0, 90, true, "Yaesu", "GS-232A"};
    // The backend's rotator: a position set is where it is at once.
    double azimuth = 10;
    double elevation = 5;
    int callMs = 50;
    int blockMs = 0;
    // Errors the next calls of a kind return: 0 for none.
    int openError = 0;
    int readError = 0;
    std::string errorText = "Communication timed out";
    std::vector<LibraryRequest> requests;
    int rotatorsCreated = 0;

    // How many requests of a kind were carried out.
    int count(LibraryRequest::Kind kind) const;

  private:
    friend class FakeLibraryRotator;
    LibraryAnswer carryOut(const LibraryRequest& request);
    EventLoop& loop_;
};

}  // namespace kolt
