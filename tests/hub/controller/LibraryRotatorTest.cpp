// The model "Hamlib" on the library's test double and the virtual clock:
// what the backend answers becomes the hub's position and the link state
// every door tells, and a backend that blocks never holds the doors up.

#include <gtest/gtest.h>

#include "hub/controller/LibrarySetup.h"
#include "support/HubOnFakes.h"

namespace kolt {
namespace {

using Kind = LibraryRequest::Kind;

class LibraryRotatorTest : public ::testing::Test, public test::HubOnFakes {
  protected:
    // A hub on Hamlib's model 601 on the port folder's COM4, its rotctl door
    // open; started, and the backend's first answers in.
    void startOnLibrary() {
        setting("Graphic", "Active", "0");
        setting("Prosistel", "Model", "7");
        setting("Hamlib", "Model", "601");
        setting("Hamlib", "Device", "COM4");
        setting("Hamlib", "Speed", "9600");
        setting("Rotctld", "Enabled", "1");
        reset();
        hub->start();
        loop.advance(200);
    }
    LibraryRotatorLink& library() { return hub->libraryRotator(); }
    RotatorReach reach() { return link().reach(); }

    const LibraryRequest& last(Kind kind) {
        for (auto r = rotators.requests.rbegin(); r != rotators.requests.rend(); ++r)
            if (r->kind == kind) return *r;
        static const LibraryRequest none;
        ADD_FAILURE() << "no such request";
        return none;
    }

    using Client = test::NetClient;
    std::unique_ptr<Client> rotctl() { return connectClient(4533); }
    std::string ask(Client& c, const std::string& line) { return askLine(c, line); }
    std::string monitor() { return main().txtRX.text(); }
};

TEST_F(LibraryRotatorTest, TheBackendsPositionReachesTheDialsAndEveryDoorPointsThroughIt) {
    rotators.range = {-180, 180, 0, 90, true, "Yaesu", "GS-232A"};
    rotators.azimuth = 200.4;
    rotators.elevation = 12;
    startOnLibrary();

    const LibraryRequest& open = last(Kind::Open);
    EXPECT_EQ(open.opening.model, 601);
    EXPECT_EQ(open.opening.speed, 9600);
    // COM4 is the port folder's link.
    EXPECT_EQ(open.opening.device, (home.path() / "ports" / "com4").string());
    EXPECT_TRUE(reach().live()) << reach().why;
    EXPECT_EQ(state().azimuth, 200);
    EXPECT_EQ(state().elevation, 12);
    EXPECT_TRUE(state().elevationShown);
    EXPECT_EQ(state().libraryRotatorName, "Yaesu GS-232A");
    EXPECT_EQ(antenna().AG_Az.caption(), "Yaesu GS-232A");
    // The backend's limits are written for the operator to find and narrow.
    EXPECT_EQ(setting("Hamlib", "Min Azimuth"), "-180");
    EXPECT_EQ(setting("Hamlib", "Max Elevation"), "90");

    auto tracker = rotctl();
    EXPECT_EQ(ask(*tracker, "p"), "200.00\n12.00\n");
    // 270 is -90 on a rotator that turns from -180.
    EXPECT_EQ(ask(*tracker, "P 270 30"), "RPRT 0\n");
    loop.advance(100);
    EXPECT_EQ(last(Kind::SetPosition).azimuth, -90);
    EXPECT_EQ(last(Kind::SetPosition).elevation, 30);
    // An elevation alone keeps the azimuth's target.
    EXPECT_TRUE(pointing().point(Axis::Elevation, 45));
    loop.advance(100);
    EXPECT_EQ(last(Kind::SetPosition).azimuth, -90);
    EXPECT_EQ(last(Kind::SetPosition).elevation, 45);
    EXPECT_FALSE(pointing().point(Axis::Elevation, 120));  // beyond the backend's 90

    EXPECT_EQ(ask(*tracker, "S"), "RPRT 0\n");
    loop.advance(100);
    EXPECT_EQ(rotators.requests.back().kind, Kind::Stop);
    pointing().park();
    loop.advance(100);
    EXPECT_EQ(rotators.requests.back().kind, Kind::Park);
    EXPECT_TRUE(pointing().turn(Turn::Right));
    loop.advance(100);
    EXPECT_EQ(rotators.requests.back().kind, Kind::Move);
    EXPECT_EQ(rotators.requests.back().move, LibraryMove::Right);
}

TEST_F(LibraryRotatorTest, ErrorsBecomeTheLinkStatesTheDoorsTell) {
    rotators.openError = -6;
    rotators.errorText = "IO error";
    startOnLibrary();
    EXPECT_EQ(reach().state, RotatorReach::State::Closed);
    EXPECT_NE(reach().why.find("Hamlib could not open model 601 on "), std::string::npos);
    EXPECT_NE(reach().why.find(": IO error"), std::string::npos);
    // Tried again at every poll, told once.
    loop.advance(6000);
    EXPECT_GE(rotators.count(Kind::Open), 3);
    const std::string told = monitor();
    const auto first = told.find("Hamlib could not open");
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(told.find("Hamlib could not open", first + 1), std::string::npos) << told;

    // Openings that hang between the failures are not news either.
    rotators.blockMs = 4500;
    loop.advance(12000);
    rotators.blockMs = 0;
    loop.advance(3000);
    EXPECT_EQ(main().txtRX.text(), told) << "told again";

    rotators.openError = 0;
    loop.advance(2100);
    EXPECT_TRUE(reach().live()) << reach().why;

    // A read that fails: silent at once, with the library's words.
    rotators.readError = -5;
    rotators.errorText = "Communication timed out";
    loop.advance(2000);
    EXPECT_EQ(reach().state, RotatorReach::State::Silent);
    EXPECT_NE(reach().why.find("Communication timed out"), std::string::npos);
    EXPECT_NE(antenna().form.caption.find("Communication timed out"), std::string::npos)
        << antenna().form.caption;
    // Three in a row: the backend is opened again.
    const int opens = rotators.count(Kind::Open);
    loop.advance(4000);
    EXPECT_GT(rotators.count(Kind::Open), opens);

    rotators.readError = 0;
    loop.advance(2100);
    EXPECT_TRUE(reach().live()) << reach().why;
    EXPECT_NE(monitor().find("Hamlib: the rotator answers again."), std::string::npos);
}

TEST_F(LibraryRotatorTest, ABackendThatBlocksForFiveSecondsHoldsNoDoorUp) {
    startOnLibrary();
    ASSERT_TRUE(reach().live());
    auto tracker = rotctl();
    const std::size_t before = rotators.requests.size();
    rotators.blockMs = 5000;
    EXPECT_EQ(ask(*tracker, "P 100 10"), "RPRT 0\n");
    // While the backend blocks, the door answers at once, every time, and
    // the wishes that come meanwhile replace each other.
    for (int az : {110, 120, 130}) {
        loop.advance(1000);
        EXPECT_EQ(ask(*tracker, "P " + std::to_string(az) + " 10"), "RPRT 0\n");
    }
    loop.advance(1000);
    EXPECT_TRUE(library().waiting());
    // Two polls without an answer: what the hub holds is old.
    EXPECT_EQ(reach().state, RotatorReach::State::Silent);
    EXPECT_NE(reach().why.find("set_position has not returned"), std::string::npos) << reach().why;
    EXPECT_EQ(ask(*tracker, "p").rfind("RPRT -", 0), 0u);
    // Still taken, but not called carried out.
    EXPECT_EQ(ask(*tracker, "P 140 10").rfind("RPRT -", 0), 0u);

    rotators.blockMs = 0;
    loop.advance(3000);
    // The first wish and then only the last: 110 to 130 were never sent.
    std::vector<double> sent;
    for (std::size_t i = before; i < rotators.requests.size(); ++i)
        if (rotators.requests[i].kind == Kind::SetPosition)
            sent.push_back(rotators.requests[i].azimuth);
    EXPECT_EQ(sent, (std::vector<double>{100, 140}));
    EXPECT_TRUE(reach().live()) << reach().why;
}

TEST_F(LibraryRotatorTest, AStopGoesBeforeTheWishesWaitingBehindABusyBackend) {
    startOnLibrary();
    rotators.blockMs = 3000;
    pointing().point(Axis::Azimuth, 100);  // in flight
    pointing().point(Axis::Azimuth, 150);  // waits
    pointing().stop(Axis::Azimuth);        // replaces it
    rotators.blockMs = 0;
    const std::size_t before = rotators.requests.size();
    loop.advance(3500);
    ASSERT_GT(rotators.requests.size(), before + 1);
    EXPECT_EQ(rotators.requests[before].kind, Kind::SetPosition);
    EXPECT_EQ(rotators.requests[before + 1].kind, Kind::Stop);
    EXPECT_EQ(rotators.count(Kind::SetPosition), 1);
}

TEST_F(LibraryRotatorTest, AnotherModelClosesTheLinkAndTheSetupDialogOpensItAnew) {
    startOnLibrary();
    ASSERT_TRUE(library().opened());
    ports().selectModel(static_cast<int>(RotatorModel::KoltUsb));
    EXPECT_FALSE(library().opened());
    EXPECT_EQ(reach().state, RotatorReach::State::Closed);

    // Chosen again in the dialog: Save stores the rows and opens the link.
    ports().showRotorSetup();
    RotorSetup& setup = hub->rotorSetup();
    setup.cmbModel.listIndex = static_cast<int>(RotatorModel::Hamlib);
    setup.txtLibraryFind.type("spid");
    ASSERT_EQ(setup.lstLibraryModels.items.size(), 1u);
    setup.lstLibraryModels.choose(0);
    setup.cmbLibraryDevice.text = "/dev/ttyUSB3";
    setup.txtLibraryPoll.text = "0";
    setup.cmdSave.click();
    // A poll of 0 seconds is refused, and nothing is stored.
    EXPECT_FALSE(dialogs.messages.empty());
    EXPECT_EQ(setting("Hamlib", "Model"), "601");
    setup.txtLibraryPoll.text = "3";
    const int created = rotators.rotatorsCreated;
    setup.cmdSave.click();
    EXPECT_EQ(setting("Hamlib", "Model"), "901");
    EXPECT_EQ(setting("Hamlib", "Device"), "/dev/ttyUSB3");
    EXPECT_EQ(setting("Prosistel", "Model"), "7");
    EXPECT_GT(rotators.rotatorsCreated, created);
    loop.advance(100);
    EXPECT_EQ(last(Kind::Open).opening.model, 901);
    EXPECT_EQ(last(Kind::Open).opening.device, "/dev/ttyUSB3");
}

// Headless, the console picks the model and says what the link is.
TEST_F(LibraryRotatorTest, TheConsoleChoosesAModelAndSaysWhatTheLinkIs) {
    setting("Graphic", "Active", "0");
    setting("Prosistel", "Model", "6");
    reset();
    hub->start();
    EXPECT_EQ(hub->hamlibCommand("list yaesu"), "601  Yaesu  GS-232A\n603  Yaesu  GS-232B\n");
    EXPECT_EQ(hub->hamlibCommand("list nothing-like-it"), "no Hamlib model matches\n");
    EXPECT_EQ(hub->hamlibCommand("601 COM4 fast"), "hamlib: \"fast\" is not a speed\n");
    EXPECT_EQ(state().model, RotatorModel::KoltUsb);
    EXPECT_EQ(hub->hamlibCommand("603 /dev/ttyUSB1 4800"),
              "opening Hamlib model 603 (Yaesu GS-232B) on /dev/ttyUSB1\n");
    EXPECT_EQ(state().model, RotatorModel::Hamlib);
    EXPECT_EQ(setting("Prosistel", "Model"), "7");
    EXPECT_EQ(setting("Hamlib", "Device"), "/dev/ttyUSB1");
    loop.advance(200);
    EXPECT_EQ(last(Kind::Open).opening.model, 603);
    EXPECT_EQ(last(Kind::Open).opening.speed, 4800);
    EXPECT_EQ(hub->hamlibCommand(""), "Hamlib 4.5.4 (fake), model 603 on /dev/ttyUSB1: live\n");
}

TEST(LibrarySetupText, ModelsAreFoundByAnyOfTheirWords) {
    const std::vector<LibraryModel> models = {
        {1, "Hamlib", "Dummy"}, {601, "Yaesu", "GS-232A"}, {603, "Yaesu", "GS-232B"}};
    const struct {
        const char* text;
        std::vector<int> found;
    } cases[] = {
        {"", {1, 601, 603}}, {"yaesu", {601, 603}}, {"YAESU 232b", {603}},
        {"601", {601}},      {"dummy yaesu", {}},   {"  gs-232  ", {601, 603}},
    };
    for (const auto& c : cases) {
        std::vector<int> numbers;
        for (const LibraryModel& m : matchingModels(models, c.text))
            numbers.push_back(m.number);
        EXPECT_EQ(numbers, c.found) << c.text;
    }
}

TEST(LibrarySetupText, AConsoleLineNamesTheModelDeviceSpeedAndSettings) {
    LibrarySettings base;
    base.pollSeconds = 4;
    std::string why;
    const auto full =
        librarySettingsFromText("601 /dev/ttyUSB0 9600 post_write_delay=10", base, why);
    ASSERT_TRUE(full);
    EXPECT_EQ(full->model, 601);
    EXPECT_EQ(full->device, "/dev/ttyUSB0");
    EXPECT_EQ(full->speed, 9600);
    EXPECT_EQ(full->config, "post_write_delay=10");
    EXPECT_EQ(full->pollSeconds, 4);
    const auto network = librarySettingsFromText("2 tower:4533", base, why);
    ASSERT_TRUE(network);
    EXPECT_EQ(network->device, "tower:4533");
    EXPECT_EQ(network->speed, 0);
    for (const char* bad : {"", "yaesu", "0 COM4", "601 COM4 fast", "1 2 3 4 5"}) {
        why.clear();
        EXPECT_FALSE(librarySettingsFromText(bad, base, why)) << bad;
        EXPECT_FALSE(why.empty()) << bad;
    }
}

}  // namespace
}  // namespace kolt
