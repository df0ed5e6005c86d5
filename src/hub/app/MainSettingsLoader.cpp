/*
 * Builds one table of settings rows and loads them from the settings file into the hub's state,
 * settings, forms and timers. Each row holds a section, a key, a default text, a write-back rule
 * and an apply function; the apply function parses the text, sets its targets and may return a
 * corrected text for the file. loadMainSettings walks the rows in table order, so order matters.
 * The ELEVATION COM row copies port and start-up choices into the forms, so the rows those values
 * come from must be placed before it. The table is built once and shared by every load.
 */
#include "hub/app/MainSettingsLoader.h"

#include <algorithm>
#include <utility>

#include "common/NumericText.h"

namespace kolt {
namespace {

using Targets = SettingsTargets;
using Rewrite = std::optional<std::string>;

enum class Reading { Value, Leading };
// Int16 or Int32 picks toWholeInt16 or toWholeInt32, so the same text can fit a 32-bit field and
// still fail a 16-bit one.
enum class Width { Int16, Int32 };

// The default is stored as "1" or "0". The text is turned into a bool by flagOn, and a flag row
// never asks for a rewrite.
SettingRow flag(const char* section, const char* key, bool defaultOn, WriteBack writeBack,
                std::function<void(Targets&, bool)> set) {
    return {section, key, defaultOn ? "1" : "0", writeBack,
            [set = std::move(set)](Targets& t, const std::string& text) -> Rewrite {
                set(t, flagOn(text));
                return std::nullopt;
            }};
}

// A whole number. A text that does not read as a number counts as 0; one too
// large for its field keeps the default, as a failed conversion leaves it.
// set() may return a corrected text to write back.
SettingRow numberRewriting(const char* section, std::string key, std::string defaultText,
                           WriteBack writeBack, std::function<Rewrite(Targets&, int)> set,
                           Reading reading = Reading::Value, Width width = Width::Int16) {
    return {section, std::move(key), defaultText, writeBack,
            [=, set = std::move(set)](Targets& t, const std::string& text) -> Rewrite {
                // Both the file text and the default text go through the same reading and width,
                // so each row's default must convert under its own rules.
                const auto read = [&](const std::string& s) -> std::optional<int> {
                    const double v = reading == Reading::Value ? readNumber(s) : leadingNumber(s);
                    if (width == Width::Int16) return toWholeInt16(v);
                    return toWholeInt32(v);
                };
                auto value = read(text);
                // If the file's number does not fit the field, the default is used instead.
                // value_or(0) covers the case where the default does not fit either.
                if (!value) value = read(defaultText);
                return set(t, value.value_or(0));
            }};
}

// A number row that never corrects the file: it wraps set so that it always returns no rewrite,
// and passes reading and width through unchanged.
SettingRow number(const char* section, std::string key, std::string defaultText,
                  WriteBack writeBack, std::function<void(Targets&, int)> set,
                  Reading reading = Reading::Value, Width width = Width::Int16) {
    return numberRewriting(
        section, std::move(key), std::move(defaultText), writeBack,
        [set = std::move(set)](Targets& t, int v) -> Rewrite {
            set(t, v);
            return std::nullopt;
        },
        reading, width);
}

// The text, or the default when the file's entry is empty, reaches set as it stands, with no
// parsing or trimming.
SettingRow text(const char* section, std::string key, std::string defaultText, WriteBack writeBack,
                std::function<void(Targets&, const std::string&)> set) {
    return {section, std::move(key), std::move(defaultText), writeBack,
            [set = std::move(set)](Targets& t, const std::string& value) -> Rewrite {
                set(t, value);
                return std::nullopt;
            }};
}

// Values read with Width::Int16 already fit, so here the cast only narrows the type for the 16-bit
// fields.
std::int16_t i16(int v) {
    return static_cast<std::int16_t>(v);
}

// After the elevation port is known, the start-up choices are shown in the
// main window and the rotor setup dialog.
void copyToForms(Targets& t) {
    t.mainWindow.chkOpenPorts.value = t.state.openPortsAtStartup;
    t.rotorSetup.chkOpenPorts.value = t.state.openPortsAtStartup;
    t.mainWindow.chkRunVCOM.value = t.state.createAtStartup;
    // The virtual port name comes from the VCOM COM row, which the table reads before ELEVATION
    // COM calls this.
    t.mainWindow.cmbCOM.text = t.settings.virtualPortName;
    t.mainWindow.cmbAzPort.text = t.state.azPortName;
    t.mainWindow.cmbElPort.text = t.state.elPortName;
    t.rotorSetup.cmbAzPort.text = t.state.azPortName;
    t.rotorSetup.cmbElPort.text = t.state.elPortName;
}

// "Auto Run": 1 and -1 are on, -1 is rewritten as 1 and anything else as 0.
Rewrite autoRun(Targets& t, const std::string& value) {
    // For example, "-1" turns ports on and the file gets "1". "2" turns them off and the file gets
    // "0". "0" turns them off and is left alone. Any other text that is not exactly "0" is
    // rewritten as "0".
    const double v = readNumber(value);
    t.state.openPortsAtStartup = v == 1 || v == -1;
    if (v == -1) return "1";
    if (v != 1 && value != "0") return "0";
    return std::nullopt;
}

Rewrite virtualPortDelay(Targets& t, int seconds) {
    // Delays above 10 seconds are capped, and the file is corrected too. For example, 25 gives
    // 10000 ms and "10" is written back.
    const bool cut = seconds > 10;
    if (cut) seconds = 10;
    t.settings.virtualDelayMs = seconds * 1000;
    t.timers.TmrDelayVirtual->setInterval(seconds * 1000);
    return cut ? Rewrite("10") : std::nullopt;
}

void azimuthRefresh(Targets& t, int seconds) {
    // Out-of-range values are not treated alike: 15 becomes 10 (10000 ms), but 0 becomes 2, not 1.
    // The same interval drives both TmrAz and TmrCombo, and the file is never corrected.
    if (seconds > 10) seconds = 10;
    if (seconds < 1) seconds = 2;
    t.settings.azRefreshMs = seconds * 1000;
    t.timers.TmrAz->setInterval(seconds * 1000);
    t.timers.TmrCombo->setInterval(seconds * 1000);
}

void elevationRefresh(Targets& t, int seconds) {
    // Unlike azimuth, every value outside 1..10 falls back to 2, so 15 gives 2000 ms here.
    if (seconds < 1 || seconds > 10) seconds = 2;
    t.settings.elRefreshMs = seconds * 1000;
    t.timers.TmrEl->setInterval(seconds * 1000);
}

void emulation(Targets& t, int index) {
    // The index is stored even when it is out of range. Only an index within chkEmul checks a box;
    // -1, for example, checks none.
    t.settings.emulation = i16(index);
    auto& boxes = t.mainWindow.chkEmul;
    if (index >= 0 && index < static_cast<int>(boxes.size())) {
        boxes[static_cast<std::size_t>(index)].setValue(true);
    }
}

// "A" (+0aaa+0eee) or "B" (AZ=aaa  EL=eee); anything but B counts as A.
void gs232Answer(Targets& t, const std::string& value) {
    // Only the first character counts, so "b" or "Bxyz" choose B, and an empty text chooses A. The
    // list must hold at least two items for index 1.
    t.settings.gs232AnswerB = !value.empty() && (value[0] == 'B' || value[0] == 'b');
    ListControl& list = t.mainWindow.cmbGs232Answer;
    list.listIndex = t.settings.gs232AnswerB ? 1 : 0;
    list.text = list.items[static_cast<std::size_t>(list.listIndex)];
}

void addMemoryRows(std::vector<SettingRow>& rows) {
    // Memories are numbered from 1 in the file and stored from 0 in the arrays. Each one's default
    // angle is 40n+30, so memory 3 defaults to 150.
    for (int n = 1; n <= kMemoryCount; ++n) {
        const auto i = static_cast<std::size_t>(n - 1);
        const std::string number1 = std::to_string(n);
        rows.push_back(
            text("Memory", "Name-" + number1, "Memory-" + number1, WriteBack::Always,
                 [i](Targets& t, const std::string& v) { t.settings.memoryNames[i] = v; }));
        // An angle out of range in the file is 0 in memory; the file keeps it.
        rows.push_back(number(
            "Memory", "Angle-" + number1, blankNumberText(40 * n + 30), WriteBack::Always,
            [i](Targets& t, int v) {
                t.settings.memoryAngles[i] = i16(v >= 0 && v <= 360 ? v : 0);
            },
            Reading::Leading));
    }
}

std::vector<SettingRow> buildTable() {
    // Always writes a missing key's default into the file, Never leaves the file untouched, and
    // FirstStart writes it only on the hub's first start.
    constexpr WriteBack wb = WriteBack::Always;
    constexpr WriteBack notWritten = WriteBack::Never;
    constexpr WriteBack firstStart = WriteBack::FirstStart;
    constexpr Reading leading = Reading::Leading;
    // Auto Parking is on only for 1, Maps Number outside 0..4 becomes 1, and Model is cast
    // straight to RotatorModel with no range check.
    std::vector<SettingRow> rows = {
        flag("General", "QUICK EXIT", true, wb,
             [](Targets& t, bool v) { t.settings.quickExit = v; }),
        number(
            "General", "Azimuth Parking", blankNumberText(0), wb,
            [](Targets& t, int v) { t.settings.azimuthParking = i16(v); }, leading),
        number(
            "General", "Elevation Parking", blankNumberText(0), wb,
            [](Targets& t, int v) { t.settings.elevationParking = i16(v); }, leading),
        number(
            "General", "Auto Parking", "0", wb,
            [](Targets& t, int v) { t.settings.autoParking = v == 1; }, leading),
        number(
            "General", "Auto Parking Timer", blankNumberText(0), wb,
            [](Targets& t, int v) { t.settings.autoParkingDelay = v; }, leading, Width::Int32),
        flag("General", "Force to Display Only Azimuth", false, wb,
             [](Targets& t, bool v) { t.state.forceAzimuthOnly = v; }),
        number("General", "Maps Number", "1", firstStart,
               [](Targets& t, int v) { t.settings.mapsNumber = i16(v < 0 || v > 4 ? 1 : v); }),
        number("General", "Load Azimuth Map", "0", wb,
               [](Targets& t, int v) { t.settings.azimuthMap = i16(v); }),
        number("Prosistel", "Model", "0", wb,
               [](Targets& t, int v) { t.state.model = static_cast<RotatorModel>(v); }),
        {"KOLTWIN", "Auto Run", "0", wb, autoRun},
        flag("KOLTWIN", "TRACE", false, wb, [](Targets& t, bool v) { t.state.traceVcom = v; }),
        flag("KOLTWIN", "Simula AZ", false, wb, [](Targets& t, bool v) { t.state.simulateAz = v; }),
        flag("KOLTWIN", "Simula EL", false, wb, [](Targets& t, bool v) { t.state.simulateEl = v; }),
        flag("AZIMUTH", "FAST STOP", false, wb,
             [](Targets& t, bool v) { t.state.fastStop[0] = v; }),
        flag("AZIMUTH", "CCW", false, firstStart, [](Targets& t, bool v) { t.state.ccw = v; }),
        flag("ELEVATION", "FAST STOP", false, wb,
             [](Targets& t, bool v) { t.state.fastStop[1] = v; }),
        flag("VCOM", "Auto Run", false, wb,
             [](Targets& t, bool v) { t.state.createAtStartup = v; }),
        text("VCOM", "COM", "COM3", wb,
             [](Targets& t, const std::string& v) { t.settings.virtualPortName = v; }),
        numberRewriting("VCOM", "DELAY", "0", wb, virtualPortDelay),
        flag("VCOM", "TRACE", false, wb, [](Targets& t, bool v) { t.trace.traceWindowOn = v; }),
        flag("VCOM", "Limit Commands", false, wb,
             [](Targets& t, bool v) { t.settings.limitCommands = v; }),
        number("VCOM", "seconds limit", "0", wb,
               [](Targets& t, int v) { t.settings.secondsLimit = i16(v); }),
        text("AZIMUTH", "COM", "1", wb,
             [](Targets& t, const std::string& v) { t.state.azPortName = v; }),
        flag("AZIMUTH", "TRACE", false, wb, [](Targets& t, bool v) { t.state.traceAz = v; }),
        flag("AZIMUTH", "PRESET PERSIST", false, wb,
             [](Targets& t, bool v) { t.state.presetPersist = v; }),
        flag("ELEVATION", "TRACE", false, wb, [](Targets& t, bool v) { t.state.traceEl = v; }),
        number("AZIMUTH", "RANDOM", "0", wb,
               [](Targets& t, int v) { t.settings.azRandom = i16(v); }),
        number("ELEVATION", "RANDOM", "0", wb,
               [](Targets& t, int v) { t.settings.elRandom = i16(v); }),
        number("KOLTWIN", "AZ UPDATE POSITION", "2", wb,
               [](Targets& t, int v) { t.state.azUpdateThreshold = i16(v); }),
        number("KOLTWIN", "EL UPDATE POSITION", "2", wb,
               [](Targets& t, int v) { t.state.elUpdateThreshold = i16(v); }),
        number("AZIMUTH", "REFRESH", "2", wb, azimuthRefresh),
        number("ELEVATION", "REFRESH", "2", wb, elevationRefresh),
        flag("ELEVATION", "INVERSION", false, wb,
             [](Targets& t, bool v) { t.state.elevationInverted = v; }),
        text("ELEVATION", "COM", "2", firstStart,
             [](Targets& t, const std::string& v) {
                 // Setting the elevation port here, then copying, shows every port and start-up
                 // choice read so far in both the main window and the rotor setup dialog.
                 t.state.elPortName = v;
                 copyToForms(t);
             }),
        number("Tracking", "Emulation", "0", wb, emulation),
        text("Tracking", "GS-232 Answer", "A", wb, gs232Answer),
        flag("DDE Client", "NOVA", false, wb, [](Targets& t, bool v) { t.settings.ddeNova = v; }),
        number("DDE Client", "Delta Azimuth Filter", "1", wb,
               [](Targets& t, int v) { t.state.deltaFilter[0] = i16(v); }),
        number("DDE Client", "Delta Elevation Filter", "1", wb,
               [](Targets& t, int v) { t.state.deltaFilter[1] = i16(v); }),
    };
    // The memory rows sit between the DDE Client rows and the Graphic rows, so they are read and
    // defaulted in that order.
    addMemoryRows(rows);
    std::vector<SettingRow> rest = {
        flag("Graphic", "Active", true, wb,
             [](Targets& t, bool v) {
                 t.settings.graphicActive = v;
                 t.mainWindow.chkGraphic.setValue(v);
             }),
        text("Graphic", "KOLT-USB label", "KOLT-USB", firstStart,
             [](Targets& t, const std::string& v) { t.state.unitLabel = v; }),
        text("IP Server", "TCP Port", "6000", firstStart,
             [](Targets& t, const std::string& v) {
                 t.settings.tcpPort = v;
                 // The box shows at most maxLength characters, while the setting keeps the whole
                 // text. For example, with maxLength 4, "60000" shows as "6000".
                 t.mainWindow.txtTCP.text = v.substr(0, t.mainWindow.txtTCP.maxLength);
             }),
        flag("IP Server", "TCP", false, wb,
             [](Targets& t, bool v) {
                 t.settings.tcpServerEnabled = v;
                 // Shown only: the server starts from the IP Setup dialog's
                 // box, which the start sets later as a click would.
                 t.mainWindow.chkTCPServer.value = v;
             }),
        flag("IP Server", "Password_required", false, wb,
             [](Targets& t, bool v) { t.settings.passwordRequired = v; }),
        text("IP Server", "Password", kDefaultPassword, wb,
             [](Targets& t, const std::string& v) { t.settings.serverPassword = v; }),
        flag("IP Server", "Mode", false, wb, [](Targets& t, bool v) { t.settings.ipMode = v; }),
        text("IP Server", "Listen Address", "", firstStart,
             [](Targets& t, const std::string& v) { t.settings.listenAddress = v; }),
        number(
            "IP Server", "Max Clients", "500", firstStart,
            [](Targets& t, int v) { t.settings.maxClients = v > 0 ? v : 500; }, Reading::Value,
            Width::Int32),
        flag("Rotctld", "Enabled", false, wb,
             [](Targets& t, bool v) { t.settings.rotctldEnabled = v; }),
        text("Rotctld", "Port", "4533", firstStart,
             [](Targets& t, const std::string& v) { t.settings.rotctldPort = v; }),
        text("Rotctld", "Listen Address", kRotctldDefaultAddress, firstStart,
             [](Targets& t, const std::string& v) { t.settings.rotctldListenAddress = v; }),
        // Empty: the door's own default (any sender for the server, whose
        // password guards it; this machine and its networks for rotctl).
        text("IP Server", "Allowed Senders", "", notWritten,
             [](Targets& t, const std::string& v) { t.settings.allowedSenders = v; }),
        text("Rotctld", "Allowed Senders", "", notWritten,
             [](Targets& t, const std::string& v) { t.settings.rotctldAllowedSenders = v; }),
        number(
            "Rotctld", "Idle Timeout", "600", firstStart,
            [](Targets& t, int v) {
                // Positive values are capped at 86400, and zero or negative ones become 600. For
                // example, 100000 gives 86400.
                t.settings.rotctldIdleSeconds = v > 0 ? std::min(v, 86400) : 600;
            },
            Reading::Value, Width::Int32),
        // The N1MM link's own settings write its port (12040) when it is missing;
        // this earlier read must not put its different default there first.
        text("N1MM", "UDP Port", "12056", notWritten,
             [](Targets& t, const std::string& v) { t.settings.n1mmUdpPort = v; }),
        flag("N1MM", "Enabled N1MM feature", false, wb,
             [](Targets& t, bool v) {
                 // The flag sets both the setting and the main window's N1MM box, so the two agree
                 // after loading.
                 t.settings.n1mmEnabled = v;
                 t.mainWindow.chkN1MM.setValue(v);
             }),
        flag("DXLog", "Enabled DXLog feature", false, wb,
             [](Targets& t, bool v) { t.settings.dxlogEnabled = v; }),
        flag("Web", "Enabled", false, firstStart,
             [](Targets& t, bool v) { t.settings.webEnabled = v; }),
        text("Web", "Port", "8044", firstStart,
             [](Targets& t, const std::string& v) { t.settings.webPort = v; }),
        text("Web", "Listen Address", kWebDefaultAddress, firstStart,
             [](Targets& t, const std::string& v) { t.settings.webListenAddress = v; }),
        text("Web", "Allowed Senders", "", notWritten,
             [](Targets& t, const std::string& v) { t.settings.webAllowedSenders = v; }),
        // Never written for the operator: an empty password is no password.
        text("Web", "Password", "", notWritten,
             [](Targets& t, const std::string& v) { t.settings.webPassword = v; }),
        text("Web", "Certificate", "", notWritten,
             [](Targets& t, const std::string& v) { t.settings.webCertificate = v; }),
        text("Web", "Key", "", notWritten,
             [](Targets& t, const std::string& v) { t.settings.webKey = v; }),
    };
    // The rows after the memories are moved onto the end, which keeps the reading order as
    // written.
    for (auto& row : rest)
        rows.push_back(std::move(row));
    return rows;
}

}  // namespace

// The table is built on the first call; C++ initialises a function-local static once, even across
// threads. Every later call returns the same rows.
const std::vector<SettingRow>& mainSettingsTable() {
    static const std::vector<SettingRow> table = buildTable();
    return table;
}

void loadMainSettings(SettingsFile& file, SettingsTargets& targets, bool firstStart) {
    for (const SettingRow& row : mainSettingsTable()) {
        // A missing key and a key with an empty value both take the default. So an empty text can
        // never reach a row's apply function from the file, only through its default.
        std::string value = file.readString(row.section, row.key);
        if (value.empty()) {
            value = row.defaultText;
            // The default is written according to the row's rule. An empty default, as in the
            // Allowed Senders rows, would only write an empty entry again, which is why those rows
            // use Never.
            if (row.writeBack == WriteBack::Always ||
                (firstStart && row.writeBack == WriteBack::FirstStart))
                file.writeString(row.section, row.key, row.defaultText);
        }
        // A corrected text replaces the file's entry, even one just written as the default. For
        // example, VCOM DELAY read as 25 is stored back as "10".
        if (const auto rewrite = row.apply(targets, value)) {
            file.writeString(row.section, row.key, *rewrite);
        }
    }
}

}  // namespace kolt
