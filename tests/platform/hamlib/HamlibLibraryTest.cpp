// The rotator library on Hamlib itself, on the Qt loop: its model list, its
// dummy rotator driven through the worker thread, and a backend that blocks
// while the loop goes on and the rotator is dropped.

#include "platform/hamlib/HamlibLibrary.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <algorithm>

#include "platform/qt/QtEventLoop.h"
#include "support/QtWait.h"

namespace kolt {
namespace {

using Kind = LibraryRequest::Kind;

struct Answers {
    explicit Answers(LibraryRotator& rotator) {
        rotator.setAnswerHandler([this](const LibraryAnswer& a) { got.push_back(a); });
    }
    bool waitFor(std::size_t n, int limitMs = 5000) {
        return test::waitFor([&] { return got.size() >= n; }, limitMs);
    }
    std::vector<LibraryAnswer> got;
};

TEST(HamlibLibraryTest, ItsModelsAreListedByNumberWithMakerAndName) {
    QtEventLoop loop;
    HamlibLibrary library(loop);
    EXPECT_FALSE(library.version().empty());
    const auto models = library.models();
    ASSERT_GT(models.size(), 20u);
    EXPECT_TRUE(std::is_sorted(models.begin(), models.end(),
                               [](const auto& a, const auto& b) { return a.number < b.number; }));
    const auto gs232a = std::find_if(models.begin(), models.end(),
                                     [](const LibraryModel& m) { return m.number == 601; });
    ASSERT_NE(gs232a, models.end());
    EXPECT_EQ(gs232a->maker, "Yaesu");
    EXPECT_EQ(gs232a->name, "GS-232A");
}

TEST(HamlibLibraryTest, TheDummyRotatorIsOpenedPointedReadAndStoppedOnTheWorker) {
    QtEventLoop loop;
    HamlibLibrary library(loop);
    auto rotator = library.createRotator();
    Answers answers(*rotator);
    LibraryRequest open;
    open.kind = Kind::Open;
    open.opening.model = 1;  // Hamlib's dummy
    rotator->submit(open);
    ASSERT_TRUE(answers.waitFor(1));
    ASSERT_TRUE(answers.got[0].ok()) << answers.got[0].error;
    EXPECT_EQ(answers.got[0].range.name, "Dummy");
    EXPECT_TRUE(answers.got[0].range.elevation);

    LibraryRequest point;
    point.kind = Kind::SetPosition;
    point.azimuth = 20;
    point.elevation = 10;
    rotator->submit(point);
    LibraryRequest stop;
    stop.kind = Kind::Stop;
    rotator->submit(stop);
    LibraryRequest read;
    read.kind = Kind::ReadPosition;
    rotator->submit(read);
    ASSERT_TRUE(answers.waitFor(4));
    // Answered in order, each done.
    EXPECT_EQ(answers.got[1].to, Kind::SetPosition);
    EXPECT_EQ(answers.got[2].to, Kind::Stop);
    EXPECT_EQ(answers.got[3].to, Kind::ReadPosition);
    for (const auto& a : answers.got)
        EXPECT_TRUE(a.ok()) << a.error;

    // An unknown model and a bad setting fail with the library's words.
    auto other = library.createRotator();
    Answers refused(*other);
    open.opening.model = 999999;
    other->submit(open);
    open.opening.model = 1;
    open.opening.config = "no_such_token=1";
    other->submit(open);
    ASSERT_TRUE(refused.waitFor(2));
    for (const auto& a : refused.got) {
        EXPECT_FALSE(a.ok());
        EXPECT_FALSE(a.error.empty());
        EXPECT_EQ(a.error.find('\n'), std::string::npos) << a.error;
    }
}

TEST(HamlibLibraryTest, ABackendThatBlocksLeavesTheLoopFreeAndCanBeDropped) {
    // A listener that never answers: Hamlib's network backend waits on it.
    const int server = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(server, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(server, 4), 0);
    socklen_t length = sizeof address;
    ::getsockname(server, reinterpret_cast<sockaddr*>(&address), &length);

    QtEventLoop loop;
    HamlibLibrary library(loop);
    auto rotator = library.createRotator();
    Answers answers(*rotator);
    LibraryRequest open;
    open.kind = Kind::Open;
    open.opening.model = 2;
    open.opening.device = "127.0.0.1:" + std::to_string(ntohs(address.sin_port));
    rotator->submit(open);
    // The loop runs its timers while the backend waits for the far end.
    int ticks = 0;
    auto timer = loop.createTimer();
    timer->setHandler([&ticks] { ++ticks; });
    timer->setInterval(10);
    timer->start();
    EXPECT_TRUE(test::waitFor([&] { return ticks >= 20; }, 3000));
    EXPECT_TRUE(answers.got.empty()) << "the backend did not wait";
    // Dropped while it waits: nothing is answered to a handler that is gone,
    // and nothing waits for the worker.
    QElapsedTimer dropping;
    dropping.start();
    rotator.reset();
    EXPECT_LT(dropping.elapsed(), 500);
    ::close(server);
    test::waitFor([] { return false; }, 300);
    EXPECT_TRUE(answers.got.empty());
}

}  // namespace
}  // namespace kolt
