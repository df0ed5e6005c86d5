#include "platform/qt/PtyVirtualPort.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "common/Events.h"

namespace kolt {

namespace {

// Whatever another program does with the slave: opening it, writing to it,
// closing it.
constexpr std::uint32_t kSlaveNotices = IN_OPEN | IN_MODIFY | IN_CLOSE_WRITE | IN_CLOSE_NOWRITE;

// A line state no real line has, so that every value of the first real one
// counts as a change.
VirtualLineState unknownLine() {
    VirtualLineState s;
    s.baud = -1;
    s.dataBits = -1;
    s.parityCode = -1;
    s.stopBitsCode = -1;
    s.readTimeTenths = -1;
    s.readMinimum = -1;
    s.specialChars.fill(0xFF);
    return s;
}

int baudOf(speed_t speed) {
    static constexpr std::array<std::pair<speed_t, int>, 18> table = {{
        {B50, 50},
        {B75, 75},
        {B110, 110},
        {B134, 134},
        {B150, 150},
        {B200, 200},
        {B300, 300},
        {B600, 600},
        {B1200, 1200},
        {B1800, 1800},
        {B2400, 2400},
        {B4800, 4800},
        {B9600, 9600},
        {B19200, 19200},
        {B38400, 38400},
        {B57600, 57600},
        {B115200, 115200},
        {B230400, 230400},
    }};
    for (const auto& [code, baud] : table) {
        if (code == speed) return baud;
    }
    return 0;
}

VirtualLineState lineOf(const termios& t) {
    VirtualLineState s;
    s.baud = baudOf(cfgetospeed(&t));
    switch (t.c_cflag & CSIZE) {
        case CS5:
            s.dataBits = 5;
            break;
        case CS6:
            s.dataBits = 6;
            break;
        case CS7:
            s.dataBits = 7;
            break;
        default:
            s.dataBits = 8;
            break;
    }
    if (t.c_cflag & PARENB) {
        const bool odd = t.c_cflag & PARODD;
        s.parityCode = (t.c_cflag & CMSPAR) ? (odd ? 3 : 4) : (odd ? 1 : 2);
    }
    s.stopBitsCode = (t.c_cflag & CSTOPB) ? 2 : 0;
    s.flow = {(t.c_cflag & CRTSCTS) != 0, (t.c_iflag & IXON) != 0, (t.c_iflag & IXOFF) != 0};
    s.specialChars = {t.c_cc[VSTART], t.c_cc[VSTOP],  t.c_cc[VEOF],
                      t.c_cc[VINTR],  t.c_cc[VERASE], t.c_cc[VKILL]};
    s.readTimeTenths = t.c_cc[VTIME];
    s.readMinimum = t.c_cc[VMIN];
    return s;
}

// A pseudo-terminal's master, raw at 9600 until the other program says
// otherwise, in packet mode with EXTPROC, so that every change of its line
// reaches the master as a packet; -1 with why not.
int openMaster(std::string& slavePath, std::string& whyNot) {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    std::array<char, 128> slave{};
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0 ||
        ::ptsname_r(master, slave.data(), slave.size()) != 0) {
        whyNot = std::string("cannot make a pseudo-terminal: ") + std::strerror(errno);
        if (master >= 0) ::close(master);
        return -1;
    }
    termios t{};
    ::tcgetattr(master, &t);
    ::cfmakeraw(&t);
    ::cfsetspeed(&t, B9600);
    t.c_lflag |= EXTPROC;
    ::tcsetattr(master, TCSANOW, &t);
    int on = 1;
    ::ioctl(master, TIOCPKT, &on);
    slavePath = slave.data();
    return master;
}

}  // namespace

PtyVirtualPort::PtyVirtualPort(PortDirectory directory) : directory_(std::move(directory)) {
    link_.onNotice = [this](const std::string& text) { fireEvent(events_.linkNotice, text); };
    fallbackWatch_->setInterval(kFallbackWatchMs);
    QObject::connect(fallbackWatch_.get(), &QTimer::timeout, [this] { wake(); });
}

PtyVirtualPort::~PtyVirtualPort() {
    closePty();
}

bool PtyVirtualPort::create(std::string_view name) {
    lastError_.clear();
    const auto number = PortDirectory::numberOfName(name);
    if (!number) {
        lastError_ = "\"" + std::string(name) + "\" is not a port name such as COM7";
        return false;
    }
    closePty();
    lastError_ = link_.claim(directory_, *number);
    if (!lastError_.empty()) return false;
    std::string slave;
    const int master = openMaster(slave, lastError_);
    if (master < 0) {
        link_.release();
        return false;
    }
    lastError_ = link_.make(slave);
    if (!lastError_.empty()) {
        ::close(master);
        return false;
    }
    master_ = master;
    slavePath_ = slave;
    buffer_.clear();
    peerOpen_ = false;
    line_ = unknownLine();
    // A slave that was never opened gives no hang-up; one open and close of
    // our own makes the master say "nobody" until a program opens it.
    flushSlaveInput();
    dataNotifier_.reset(new QSocketNotifier(master_, QSocketNotifier::Read));
    dataNotifier_->setEnabled(false);
    QObject::connect(dataNotifier_.get(), &QSocketNotifier::activated, [this] { wake(); });
    watchSlave();
    return true;
}

void PtyVirtualPort::watchSlave() {
    notices_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (notices_ >= 0 && ::inotify_add_watch(notices_, slavePath_.c_str(), kSlaveNotices) >= 0) {
        noticeNotifier_.reset(new QSocketNotifier(notices_, QSocketNotifier::Read));
        QObject::connect(noticeNotifier_.get(), &QSocketNotifier::activated, [this] { wake(); });
        return;
    }
    // No notices to be had (the machine's limit of watches reached): look
    // now and then while nobody has the port.
    if (notices_ >= 0) ::close(notices_);
    notices_ = -1;
    fallbackWatch_->start();
}

bool PtyVirtualPort::remove() {
    if (master_ < 0) return false;
    const auto alive = token_.watch();
    if (peerOpen_) {
        peerOpen_ = false;
        fireEvent(events_.openChanged, false);
        if (!*alive) return true;
    }
    closePty();
    return true;
}

void PtyVirtualPort::closePty() {
    fallbackWatch_->stop();
    dataNotifier_.reset();
    noticeNotifier_.reset();
    for (int* fd : {&notices_, &master_}) {
        if (*fd >= 0) ::close(*fd);
        *fd = -1;
    }
    peerOpen_ = false;
    buffer_.clear();
    link_.release();
    slavePath_.clear();
}

void PtyVirtualPort::reset() {
    buffer_.clear();
    if (master_ >= 0) ::tcflush(master_, TCIOFLUSH);
    line_ = unknownLine();
    resumeReading();
}

int PtyVirtualPort::read(char* out, int count) {
    const auto n =
        std::min<std::size_t>(static_cast<std::size_t>(std::max(count, 0)), buffer_.size());
    buffer_.copy(out, n);
    buffer_.erase(0, n);
    resumeReading();
    return static_cast<int>(n);
}

int PtyVirtualPort::write(const char* bytes, int count) {
    // Nobody listens: an answer now would greet the next program with stale text.
    if (master_ < 0 || !peerOpen_ || count <= 0) return 0;
    const ssize_t n = ::write(master_, bytes, static_cast<std::size_t>(count));
    return n > 0 ? static_cast<int>(n) : 0;
}

// While nobody has the slave the master hangs up, which would wake the loop
// without end: then only the notices wake it.
void PtyVirtualPort::resumeReading() {
    if (dataNotifier_ && peerOpen_ && buffer_.size() < kMaxBuffered)
        dataNotifier_->setEnabled(true);
}

bool PtyVirtualPort::programsHaveIt() const {
    pollfd p{master_, POLLIN, 0};
    return ::poll(&p, 1, 0) >= 0 && !(p.revents & POLLHUP);
}

// Something happened on the slave. While nobody has the port the kernel's
// notices wake this, and a program that has come is seen before its bytes
// are read, so the answer to its first command finds the port open. While a
// program has it the master wakes this, and the hang-up after the last of
// its bytes says it has gone, so its last command is still carried out.
void PtyVirtualPort::wake() {
    const auto alive = token_.watch();
    if (!peerOpen_) {
        dropNotices();
        if (programsHaveIt()) {
            peerOpened();
            if (!*alive || master_ < 0) return;
        }
    }
    const bool hungUp = readMaster();
    if (!*alive || master_ < 0) return;
    if (hungUp && peerOpen_) peerClosed();
}

void PtyVirtualPort::dropNotices() const {
    std::array<char, 4096> notices{};
    while (notices_ >= 0 && ::read(notices_, notices.data(), notices.size()) > 0) {
    }
}

// True when the master says nobody has the slave any more.
bool PtyVirtualPort::readMaster() {
    const auto alive = token_.watch();
    std::size_t arrived = 0;
    bool lineChanged = false;
    bool hungUp = false;
    std::array<char, 4096> packet{};
    while (buffer_.size() < kMaxBuffered) {
        const ssize_t n = ::read(master_, packet.data(), packet.size());
        if (n < 0 && errno == EINTR) continue;
        // Nothing more; or, once the last program has gone, a hang-up after
        // what it left.
        if (n < 0) hungUp = errno == EIO;
        if (n <= 0) break;
        // Packet mode: a first byte of 0 is data; anything else says what
        // happened to the line.
        if (packet[0] != TIOCPKT_DATA) {
            // A line change or a flush; the data may wait behind it.
            lineChanged = lineChanged || (packet[0] & TIOCPKT_IOCTL);
            continue;
        }
        buffer_.append(packet.data() + 1, static_cast<std::size_t>(n - 1));
        arrived += static_cast<std::size_t>(n - 1);
        // A short packet took all there was; anything newer wakes the loop
        // again, which saves a read that would only say so.
        if (static_cast<std::size_t>(n) < packet.size()) break;
    }
    if (buffer_.size() >= kMaxBuffered && dataNotifier_) dataNotifier_->setEnabled(false);
    if (lineChanged && peerOpen_) {
        checkLine();
        if (!*alive) return hungUp;
    }
    if (arrived > 0) fireEvent(events_.dataArrived, static_cast<int>(arrived));
    return hungUp;
}

// Drops what waits on the slave's side, unread. The open and close this
// takes are our own and finished before anything looks at the master again.
void PtyVirtualPort::flushSlaveInput() const {
    const int slave = ::open(slavePath_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (slave < 0) return;
    ::tcflush(slave, TCIFLUSH);
    ::close(slave);
}

void PtyVirtualPort::peerOpened() {
    // From now on the master wakes us; the notices would only say so again.
    fallbackWatch_->stop();
    if (noticeNotifier_) noticeNotifier_->setEnabled(false);
    peerOpen_ = true;
    const auto alive = token_.watch();
    fireEvent(events_.openChanged, true);
    if (!*alive || !peerOpen_) return;
    checkLine();
    if (!*alive || !peerOpen_) return;
    resumeReading();
}

void PtyVirtualPort::peerClosed() {
    if (dataNotifier_) dataNotifier_->setEnabled(false);
    // What the last program left unread must not reach the next one.
    flushSlaveInput();
    line_ = unknownLine();
    peerOpen_ = false;
    // Older notices, our own flush's among them, say nothing new.
    dropNotices();
    if (noticeNotifier_) noticeNotifier_->setEnabled(true);
    if (notices_ < 0) fallbackWatch_->start();
    fireEvent(events_.openChanged, false);
}

void PtyVirtualPort::checkLine() {
    termios t{};
    if (master_ < 0 || ::tcgetattr(master_, &t) != 0) return;
    // A program that builds its line from nothing clears EXTPROC: set it
    // again, or its next change would go unheard.
    if (!(t.c_lflag & EXTPROC)) {
        termios again = t;
        again.c_lflag |= EXTPROC;
        ::tcsetattr(master_, TCSANOW, &again);
    }
    const VirtualLineState before = line_;
    line_ = lineOf(t);
    reportLineChanges(before, line_, events_);
}

}  // namespace kolt
