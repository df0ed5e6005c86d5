/*
 * Reads a /proc-style folder to list running programs and to find which of them hold a given
 * device or a given local UDP port. readProcessList takes each numeric folder's first command-line
 * word; the two holder searches reuse that list and look through each process's fd links for a
 * matching target, a device path or a socket inode from the net/udp tables.
 */
#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <system_error>

#include "platform/Processes.h"

namespace kolt {

std::vector<RunningProgram> readProcessList(const std::filesystem::path& procFolder) {
    std::vector<RunningProgram> programs;
    std::error_code ec;
    // An unreadable process folder leaves ec set and yields an empty list.
    for (const auto& entry : std::filesystem::directory_iterator(procFolder, ec)) {
        const std::string name = entry.path().filename().string();
        // Only all-digit names are processes; entries such as self or net are skipped.
        if (name.empty() ||
            !std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        // The first word of the command line: what the program was started
        // as, the .exe's Windows path for a program under Wine.
        std::ifstream in(entry.path() / "cmdline", std::ios::binary);
        std::string first;
        // cmdline holds NUL-separated arguments; reading up to the first NUL gives the first word,
        // and a process that has ended gives an empty one.
        std::getline(in, first, '\0');
        if (first.empty()) continue;
        RunningProgram p;
        // At most nine digits, so stoi cannot overflow an int.
        p.pid = std::stoi(name.substr(0, 9));
        p.path = first;
        // Both separators, so a Wine path such as C:\Games\x.exe gives x.exe.
        const auto slash = first.find_last_of("/\\");
        p.baseName = slash == std::string::npos ? first : first.substr(slash + 1);
        programs.push_back(std::move(p));
    }
    std::sort(programs.begin(), programs.end(),
              [](const RunningProgram& a, const RunningProgram& b) { return a.pid < b.pid; });
    return programs;
}

std::vector<RunningProgram> deviceHolders(const std::filesystem::path& procFolder,
                                          const std::filesystem::path& device) {
    std::vector<RunningProgram> holders;
    std::error_code ec;
    // Resolved so a device named through links compares equal to the resolved targets the fd links
    // show.
    const std::filesystem::path wanted = std::filesystem::weakly_canonical(device, ec);
    if (ec) return holders;
    for (const RunningProgram& program : readProcessList(procFolder)) {
        const auto fds = procFolder / std::to_string(program.pid) / "fd";
        // Another user's processes are not ours to see: they are skipped.
        for (const auto& fd : std::filesystem::directory_iterator(fds, ec)) {
            std::error_code linkError;
            if (std::filesystem::read_symlink(fd.path(), linkError) == wanted && !linkError) {
                holders.push_back(program);
                // One match is enough; each program appears at most once.
                break;
            }
        }
    }
    return holders;
}

std::vector<RunningProgram> udpPortHolders(const std::filesystem::path& procFolder,
                                           std::uint16_t port) {
    // Each table line: "sl local:PORT remote st queues timers retransmits
    // uid timeout inode …", the port in hexadecimal.
    std::set<std::string> sockets;
    for (const char* table : {"net/udp", "net/udp6"}) {
        std::ifstream in(procFolder / table);
        std::string line;
        std::getline(in, line);  // the heading
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            std::string slot, local, remote, state, queues, timers, retransmits, uid, timeout,
                inode;
            if (!(fields >> slot >> local >> remote >> state >> queues >> timers >> retransmits >>
                  uid >> timeout >> inode))
                continue;
            // The port is the hex after the last colon; e.g. 0100007F:1F90 gives port 0x1F90,
            // 8080.
            const auto colon = local.rfind(':');
            if (colon == std::string::npos) continue;
            unsigned long bound = 0;
            try {
                bound = std::stoul(local.substr(colon + 1), nullptr, 16);
            } catch (const std::exception&) {
                continue;
            }
            // Inode 0 is skipped; the others take the form an fd link of a socket shows,
            // socket:[inode].
            if (bound == port && inode != "0") sockets.insert("socket:[" + inode + "]");
        }
    }
    std::vector<RunningProgram> holders;
    // No matching socket means no process scan is needed.
    if (sockets.empty()) return holders;
    std::error_code ec;
    for (const RunningProgram& program : readProcessList(procFolder)) {
        const auto fds = procFolder / std::to_string(program.pid) / "fd";
        for (const auto& fd : std::filesystem::directory_iterator(fds, ec)) {
            std::error_code linkError;
            const auto target = std::filesystem::read_symlink(fd.path(), linkError);
            if (!linkError && sockets.count(target.string())) {
                holders.push_back(program);
                break;
            }
        }
    }
    return holders;
}

}  // namespace kolt
