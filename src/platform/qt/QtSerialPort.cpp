#include "platform/qt/QtSerialPort.h"

#include <grp.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "platform/Processes.h"

namespace kolt {

namespace {

// The device as the operator knows it: the link and what it points to.
std::string deviceText(const std::filesystem::path& path) {
    std::error_code ec;
    const auto target = std::filesystem::read_symlink(path, ec);
    if (ec) return path.string();
    return path.string() + " -> " + target.string();
}

// The group that may open a device; empty when it cannot be told.
std::string deviceGroup(const std::filesystem::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return {};
    const group* g = ::getgrgid(st.st_gid);
    return g ? g->gr_name : "";
}

// Who holds a device, so the operator knows what to close: our own hub says
// how to let go of it.
std::string inUseText(const std::filesystem::path& path) {
    const std::string device = deviceText(path);
    std::vector<RunningProgram> holders = deviceHolders("/proc", path);
    const auto self = std::find_if(holders.begin(), holders.end(), [](const RunningProgram& p) {
        return p.pid == static_cast<int>(::getpid());
    });
    const bool heldHere = self != holders.end();
    if (heldHere) holders.erase(self);
    if (holders.empty())
        return (heldHere ? "in use by this program (another of its ports): "
                         : "in use by another program: ") +
               device;
    // A pseudo-terminal's far end holds it too: the hub is the one to name.
    const auto hub = std::find_if(holders.begin(), holders.end(),
                                  [](const RunningProgram& p) { return p.baseName == "koltvcom"; });
    const RunningProgram& holder = hub != holders.end() ? *hub : holders.front();
    const std::string who = holder.baseName + " (pid " + std::to_string(holder.pid) + ")";
    if (hub != holders.end())
        return "in use by " + who + ": type `close` in its console, or stop it (" + device + ")";
    return "in use by " + who + ": " + device;
}

// Why a device could not be opened, in words an operator can act on.
SerialError openFailure(QSerialPort::SerialPortError error, const std::string& errorText,
                        const std::filesystem::path& path) {
    const std::string device = deviceText(path);
    if (error == QSerialPort::PermissionError) {
        // Held by another program, or not ours to open: either way the port
        // exists, which is what the busy codes tell the port scan.
        if (::access(path.c_str(), R_OK | W_OK) != 0 && errno == EACCES) {
            std::string text = "permission denied: " + device;
            const std::string group = deviceGroup(path);
            if (!group.empty() && group != "root")
                text += " (add your user to the " + group + " group, then log in again)";
            return {comm::kErrPortInUse, text};
        }
        return {comm::kErrPortInUse, inUseText(path)};
    }
    std::error_code ec;
    if (!std::filesystem::exists(path, ec))
        return {comm::kErrInvalidPortNumber, "no such device: " + device};
    return {comm::kErrInvalidPortNumber, "cannot open " + device + ": " + errorText};
}

}  // namespace

QtSerialPort::QtSerialPort(std::shared_ptr<const PortDirectory> directory)
    : directory_(std::move(directory)) {
    QObject::connect(port_.get(), &QSerialPort::readyRead, [this] { raise(comm::kEvReceive); });
    QObject::connect(port_.get(), &QSerialPort::errorOccurred,
                     [this](QSerialPort::SerialPortError e) { onError(e); });
}

QtSerialPort::~QtSerialPort() {
    QObject::disconnect(port_.get(), nullptr, nullptr, nullptr);
    port_->close();
}

std::optional<SerialError> QtSerialPort::setSettings(std::string_view settings) {
    const auto parsed = LineSettings::parse(settings);
    if (!parsed) return SerialError{comm::kErrBadSettings, "Invalid property value"};
    settings_ = *parsed;
    settingsText_ = std::string(settings);
    if (port_->isOpen()) applySettings();
    return std::nullopt;
}

void QtSerialPort::applySettings() {
    port_->setBaudRate(settings_.baud);
    port_->setDataBits(static_cast<QSerialPort::DataBits>(settings_.dataBits));
    switch (settings_.parity) {
        case 'E':
            port_->setParity(QSerialPort::EvenParity);
            break;
        case 'O':
            port_->setParity(QSerialPort::OddParity);
            break;
        case 'M':
            port_->setParity(QSerialPort::MarkParity);
            break;
        case 'S':
            port_->setParity(QSerialPort::SpaceParity);
            break;
        default:
            port_->setParity(QSerialPort::NoParity);
            break;
    }
    port_->setStopBits(settings_.stopBits == 2     ? QSerialPort::TwoStop
                       : settings_.stopBits == 1.5 ? QSerialPort::OneAndHalfStop
                                                   : QSerialPort::OneStop);
    port_->setFlowControl(QSerialPort::NoFlowControl);
}

std::optional<SerialError> QtSerialPort::open() {
    if (port_->isOpen()) return SerialError{comm::kErrPortAlreadyOpen, "Port already open"};
    if (number_ < 1 || number_ > 255) {
        return SerialError{comm::kErrInvalidPortNumber, "Invalid port number"};
    }
    const auto path = directory_->devicePath(number_);
    port_->setPortName(QString::fromStdString(path.string()));
    if (!port_->open(QIODevice::ReadWrite)) {
        const auto error = port_->error();
        const std::string text = port_->errorString().toStdString();
        port_->clearError();
        return openFailure(error, text, path);
    }
    if (::flock(static_cast<int>(port_->handle()), LOCK_EX | LOCK_NB) != 0) {
        port_->close();
        return SerialError{comm::kErrPortAlreadyOpen, inUseText(path)};
    }
    applySettings();
    port_->setRequestToSend(rts_);
    port_->setDataTerminalReady(dtr_);
    port_->clearError();
    return std::nullopt;
}

std::string QtSerialPort::deviceName() const {
    // The port folder's own name is long and known: its entry and target tell.
    const auto path = directory_->devicePath(number_);
    std::error_code ec;
    const auto target = std::filesystem::read_symlink(path, ec);
    if (ec) return path.string();
    return path.filename().string() + " -> " + target.string();
}

void QtSerialPort::close() {
    if (port_->isOpen()) port_->close();
}

std::size_t QtSerialPort::outputPending() const {
    return port_ && port_->isOpen() ? static_cast<std::size_t>(port_->bytesToWrite()) : 0;
}

std::optional<SerialError> QtSerialPort::write(std::string_view bytes) {
    if (!port_->isOpen()) {
        return SerialError{comm::kErrPortNotOpen, "Operation valid only when the port is open"};
    }
    if (port_->write(bytes.data(), static_cast<qint64>(bytes.size())) < 0) {
        return SerialError{comm::kErrWriteFailed, port_->errorString().toStdString()};
    }
    // Out now rather than when the loop next runs: a command must not wait.
    port_->flush();
    return std::nullopt;
}

std::string QtSerialPort::readAll() {
    const QByteArray data = port_->readAll();
    return std::string(data.constData(), static_cast<std::size_t>(data.size()));
}

void QtSerialPort::setRts(bool on) {
    rts_ = on;
    if (port_->isOpen()) port_->setRequestToSend(on);
}

void QtSerialPort::setDtr(bool on) {
    dtr_ = on;
    if (port_->isOpen()) port_->setDataTerminalReady(on);
}

void QtSerialPort::onError(QSerialPort::SerialPortError error) {
    // A pseudo-terminal refuses the modem lines, which is no loss. A failed
    // read means the device is gone (a pulled adapter, an ended simulator):
    // left open, the port would report it again and again without end.
    if (error != QSerialPort::ResourceError && error != QSerialPort::ReadError) return;
    if (!port_->isOpen()) return;
    port_->close();
    raise(comm::kEventDeviceLost);
}

void QtSerialPort::raise(int code) {
    fireEvent(handler_, code);
}

}  // namespace kolt
