#include "platform/qt/QtInputReader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "support/QtWait.h"

namespace kolt {
namespace {

using test::waitFor;

// A pipe stands for the standard input: the test writes to it and closes it.
class QtInputReaderTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(::pipe2(pipeEnds, O_CLOEXEC), 0); }
    void TearDown() override {
        for (int& fd : pipeEnds) {
            if (fd >= 0) ::close(fd);
        }
    }
    void write(const std::string& bytes) {
        ASSERT_EQ(::write(pipeEnds[1], bytes.data(), bytes.size()),
                  static_cast<ssize_t>(bytes.size()));
    }
    void closeWriter() {
        ::close(pipeEnds[1]);
        pipeEnds[1] = -1;
    }
    void listen(QtInputReader& reader) {
        reader.setEvents({.data = [this](std::string_view b) { received += b; },
                          .ended = [this] { ++endings; }});
    }

    // Lets the loop run for a while, whatever comes.
    static void runFor(int milliseconds) {
        waitFor([] { return false; }, milliseconds);
    }

    int pipeEnds[2] = {-1, -1};
    std::string received;
    int endings = 0;
};

TEST_F(QtInputReaderTest, BytesWrittenBeforeTheHandlerIsSetAreNotLost) {
    QtInputReader reader(pipeEnds[0]);
    write("before\n");
    runFor(20);  // the loop runs with no handler yet
    listen(reader);
    write("after\n");
    ASSERT_TRUE(waitFor([&] { return received == "before\nafter\n"; })) << received;
    EXPECT_EQ(endings, 0);
}

// A descriptor at its end stays readable: a reader that kept listening to it
// would run without a pause and report the end again and again.
TEST_F(QtInputReaderTest, TheEndComesOnceAndThenTheReaderIsQuiet) {
    QtInputReader reader(pipeEnds[0]);
    listen(reader);
    write(std::string(10000, 'x'));
    closeWriter();
    ASSERT_TRUE(waitFor([&] { return endings > 0; }));
    EXPECT_EQ(received, std::string(10000, 'x'));
    runFor(50);
    EXPECT_EQ(endings, 1);
}

}  // namespace
}  // namespace kolt
