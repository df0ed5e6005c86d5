/* A small Win32 serial client, to see what a Windows station program gets
 * from the hub's virtual port under Wine. scripts/wine-check builds it with
 * MinGW-w64 and reads its lines, "<check>\t<works|fails>\t<detail>".
 *
 *   serial-client poll COMn [count] [wait|interval|nowait]
 *                                       writes C2<CR>, reads the answer line
 *   serial-client preset COMn TEXT      writes TEXT<CR> and closes at once
 *   serial-client probe COMn            the modem-line and line-event calls
 *   serial-client hold COMn SIGNAL      polls, holds the port until the file
 *                                       SIGNAL is there, polls, reopens, polls
 *
 * Programs read in one of three ways, set by their COMMTIMEOUTS as Windows
 * defines them: "wait" returns as soon as a byte is there (at most 500 ms),
 * "interval" when the line has been quiet for 20 ms, "nowait" at once with
 * what is there, the program asking again and again.
 *
 * Exit status: 0 when every check worked, 1 when one failed, 2 for a bad
 * command line or a port that would not open.
 */
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static LARGE_INTEGER frequency;

static double millisecondsSince(LARGE_INTEGER start) {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return (double)(now.QuadPart - start.QuadPart) * 1000.0 / (double)frequency.QuadPart;
}

static int report(const char* check, BOOL works, const char* detail) {
    printf("%s\t%s\t%s\n", check, works ? "works" : "fails", detail);
    fflush(stdout);
    return works ? 0 : 1;
}

static int reportCall(const char* check, BOOL ok) {
    char detail[64] = "";
    if (!ok) snprintf(detail, sizeof detail, "error %lu", (unsigned long)GetLastError());
    return report(check, ok, ok ? "returned TRUE" : detail);
}

static const COMMTIMEOUTS kWait = {MAXDWORD, MAXDWORD, 500, 0, 500};
static const COMMTIMEOUTS kInterval = {20, 0, 500, 0, 500};
static const COMMTIMEOUTS kNoWait = {MAXDWORD, 0, 0, 0, 500};

/* Opens the port as a station program does: 9600 8N1, no handshake, the
 * program's read timeouts, and nothing left over from before. */
static HANDLE openPort(const char* name, DWORD flags, COMMTIMEOUTS timeouts) {
    char path[64];
    snprintf(path, sizeof path, "\\\\.\\%s", name);
    HANDLE h = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, 0, NULL, OPEN_EXISTING, flags, NULL);
    if (h == INVALID_HANDLE_VALUE) {
        char detail[64];
        snprintf(detail, sizeof detail, "error %lu", (unsigned long)GetLastError());
        report("CreateFile", FALSE, detail);
        return h;
    }
    DCB dcb;
    memset(&dcb, 0, sizeof dcb);
    dcb.DCBlength = sizeof dcb;
    BOOL ok = GetCommState(h, &dcb);
    dcb.BaudRate = CBR_9600;
    dcb.ByteSize = 8;
    dcb.Parity = NOPARITY;
    dcb.StopBits = ONESTOPBIT;
    dcb.fBinary = TRUE;
    dcb.fOutxCtsFlow = FALSE;
    dcb.fOutxDsrFlow = FALSE;
    dcb.fDtrControl = DTR_CONTROL_DISABLE;
    dcb.fRtsControl = RTS_CONTROL_DISABLE;
    dcb.fOutX = FALSE;
    dcb.fInX = FALSE;
    ok = ok && SetCommState(h, &dcb);
    ok = ok && SetCommTimeouts(h, &timeouts);
    ok = ok && PurgeComm(h, PURGE_RXCLEAR | PURGE_TXCLEAR | PURGE_RXABORT | PURGE_TXABORT);
    if (!ok) {
        reportCall("SetCommState, SetCommTimeouts, PurgeComm", FALSE);
        CloseHandle(h);
        return INVALID_HANDLE_VALUE;
    }
    return h;
}

static BOOL writeAll(HANDLE h, const char* text) {
    DWORD written = 0;
    return WriteFile(h, text, (DWORD)strlen(text), &written, NULL) && written == strlen(text);
}

/* Reads one answer line; its length, 0 when none came within the limit. */
static size_t readLine(HANDLE h, char* line, size_t size, double limitMs) {
    LARGE_INTEGER start;
    QueryPerformanceCounter(&start);
    size_t n = 0;
    while (n + 1 < size && millisecondsSince(start) < limitMs) {
        DWORD got = 0;
        if (!ReadFile(h, line + n, (DWORD)(size - 1 - n), &got, NULL)) break;
        n += got;
        /* The end of the last answer's CR LF may come late: not a line. */
        while (n > 0 && (line[0] == '\r' || line[0] == '\n'))
            memmove(line, line + 1, --n);
        line[n] = '\0';
        if (memchr(line, '\n', n) || memchr(line, '\r', n)) break;
        if (got == 0) Sleep(0);
    }
    line[n] = '\0';
    while (n > 0 && (line[n - 1] == '\r' || line[n - 1] == '\n'))
        line[--n] = '\0';
    return n;
}

/* Writes C2<CR> and reads the answer, reported as CHECK. */
static int pollOnce(HANDLE h, const char* check) {
    char answer[128], detail[192];
    LARGE_INTEGER start;
    QueryPerformanceCounter(&start);
    if (!writeAll(h, "C2\r")) return reportCall(check, FALSE);
    const size_t n = readLine(h, answer, sizeof answer, 2000);
    const double ms = millisecondsSince(start);
    snprintf(detail, sizeof detail, "%s in %.2f ms", n ? answer : "no answer", ms);
    return report(check, n > 0, detail);
}

static int pollPort(const char* name, int count, COMMTIMEOUTS timeouts) {
    HANDLE h = openPort(name, 0, timeouts);
    if (h == INVALID_HANDLE_VALUE) return 2;
    int failed = 0;
    for (int i = 1; i <= count; ++i) {
        char check[32];
        snprintf(check, sizeof check, "poll %d", i);
        failed |= pollOnce(h, check);
    }
    CloseHandle(h);
    return failed;
}

/* A program that keeps its port open while the hub restarts: it polls, waits
 * until the file SIGNAL is there (the script makes it once the hub is back),
 * polls again on the handle it holds, then closes, opens again and polls. */
static int holdPort(const char* name, const char* signal) {
    HANDLE h = openPort(name, 0, kNoWait);
    if (h == INVALID_HANDLE_VALUE) return 2;
    int failed = pollOnce(h, "before");
    int tenths = 0;
    while (GetFileAttributesA(signal) == INVALID_FILE_ATTRIBUTES && tenths++ < 600) Sleep(100);
    if (tenths > 600) {
        report("held", FALSE, "the signal file never came");
        CloseHandle(h);
        return 1;
    }
    failed |= pollOnce(h, "held");
    CloseHandle(h);
    h = openPort(name, 0, kNoWait);
    if (h == INVALID_HANDLE_VALUE) return 1;
    failed |= pollOnce(h, "reopened");
    CloseHandle(h);
    return failed;
}

static int preset(const char* name, const char* text) {
    char command[64];
    snprintf(command, sizeof command, "%s\r", text);
    HANDLE h = openPort(name, 0, kWait);
    if (h == INVALID_HANDLE_VALUE) return 2;
    const BOOL ok = writeAll(h, command);
    CloseHandle(h);
    return reportCall("preset and close", ok);
}

struct Wait {
    HANDLE port;
    DWORD mask;
    BOOL ok;
    DWORD error;
};

static DWORD WINAPI waitForEvent(LPVOID arg) {
    struct Wait* w = (struct Wait*)arg;
    w->ok = WaitCommEvent(w->port, &w->mask, NULL);
    w->error = GetLastError();
    return 0;
}

static DWORD bytesWaiting(HANDLE h) {
    COMSTAT stat;
    DWORD errors = 0;
    memset(&stat, 0, sizeof stat);
    return ClearCommError(h, &errors, &stat) ? stat.cbInQue : 0;
}

/* WaitCommEvent works when it says a character came and one is there. */
static int reportEvent(const char* check, const char* when, BOOL ok, DWORD error, DWORD mask,
                       DWORD waiting) {
    char detail[128];
    if (!ok)
        snprintf(detail, sizeof detail, "%serror %lu", when, (unsigned long)error);
    else
        snprintf(detail, sizeof detail, "%smask 0x%04lx, %lu bytes waiting", when,
                 (unsigned long)mask, (unsigned long)waiting);
    return report(check, ok && (mask & EV_RXCHAR) && waiting > 0, detail);
}

static int probe(const char* name) {
    HANDLE h = openPort(name, 0, kWait);
    if (h == INVALID_HANDLE_VALUE) return 2;
    int failed = 0;
    failed |= reportCall("EscapeCommFunction SETDTR", EscapeCommFunction(h, SETDTR));
    failed |= reportCall("EscapeCommFunction SETRTS", EscapeCommFunction(h, SETRTS));
    failed |= reportCall("EscapeCommFunction CLRDTR", EscapeCommFunction(h, CLRDTR));
    DWORD status = 0;
    if (GetCommModemStatus(h, &status)) {
        char detail[64];
        snprintf(detail, sizeof detail, "status 0x%04lx", (unsigned long)status);
        report("GetCommModemStatus", TRUE, detail);
    } else {
        failed |= reportCall("GetCommModemStatus", FALSE);
    }

    /* The answer to a poll has come before the wait: it returns at once
     * with EV_RXCHAR. */
    const char* already = "WaitCommEvent EV_RXCHAR, the answer already there";
    struct Wait w = {h, 0, FALSE, 0};
    if (!SetCommMask(h, EV_RXCHAR) || !writeAll(h, "C2\r")) {
        failed |= reportCall(already, FALSE);
    } else {
        Sleep(300);
        HANDLE thread = CreateThread(NULL, 0, waitForEvent, &w, 0, NULL);
        if (WaitForSingleObject(thread, 3000) != WAIT_OBJECT_0) {
            /* Stuck in the call: the process ends without closing it. */
            report(already, FALSE, "no return within 3 s");
            ExitProcess(1);
        }
        CloseHandle(thread);
        failed |= reportEvent(already, "", w.ok, w.error, w.mask, bytesWaiting(h));
    }
    CloseHandle(h);

    /* Overlapped, as most programs wait: the wait first, then the answer. */
    h = openPort(name, FILE_FLAG_OVERLAPPED, kWait);
    if (h == INVALID_HANDLE_VALUE) return 2;
    OVERLAPPED waitOv, writeOv;
    memset(&waitOv, 0, sizeof waitOv);
    memset(&writeOv, 0, sizeof writeOv);
    waitOv.hEvent = CreateEventA(NULL, TRUE, FALSE, NULL);
    writeOv.hEvent = CreateEventA(NULL, TRUE, FALSE, NULL);
    DWORD mask = 0, got = 0, written = 0;
    const char* overlapped = "WaitCommEvent EV_RXCHAR, overlapped, waiting for the answer";
    BOOL ok = SetCommMask(h, EV_RXCHAR);
    BOOL done = ok && WaitCommEvent(h, &mask, &waitOv);
    DWORD error = GetLastError();
    /* Nothing has been sent yet: a wait that ends now saw no character. */
    const char* when = done ? "returned before any byte came, " : "";
    if (ok && !done && error == ERROR_IO_PENDING) {
        if (!WriteFile(h, "C2\r", 3, &written, &writeOv) && GetLastError() == ERROR_IO_PENDING)
            GetOverlappedResult(h, &writeOv, &written, TRUE);
        if (WaitForSingleObject(waitOv.hEvent, 3000) != WAIT_OBJECT_0) {
            report(overlapped, FALSE, "no return within 3 s");
            ExitProcess(1);
        }
        done = GetOverlappedResult(h, &waitOv, &got, FALSE);
        error = GetLastError();
    }
    Sleep(100);
    failed |= reportEvent(overlapped, when, done, error, mask, bytesWaiting(h));
    CloseHandle(h);

    /* Nothing will come: the wait should go on. The last check, because a
     * wait that does go on is left behind when the process ends. */
    const char* nothing = "WaitCommEvent EV_RXCHAR, nothing coming";
    h = openPort(name, 0, kWait);
    if (h == INVALID_HANDLE_VALUE) return 2;
    w.port = h;
    w.mask = 0;
    if (!SetCommMask(h, EV_RXCHAR)) {
        failed |= reportCall(nothing, FALSE);
    } else {
        HANDLE thread = CreateThread(NULL, 0, waitForEvent, &w, 0, NULL);
        if (WaitForSingleObject(thread, 1000) == WAIT_OBJECT_0) {
            char detail[96];
            snprintf(detail, sizeof detail, "returned at once (%s), mask 0x%04lx",
                     w.ok ? "TRUE" : "FALSE", (unsigned long)w.mask);
            failed |= report(nothing, FALSE, detail);
        } else {
            report(nothing, TRUE, "still waiting after 1 s, as it should");
        }
    }
    fflush(stdout);
    ExitProcess((UINT)failed);
}

static int usage(void) {
    fprintf(stderr,
            "usage: serial-client poll COMn [count] [wait|interval|nowait]\n"
            "       serial-client preset COMn TEXT\n"
            "       serial-client probe COMn\n"
            "       serial-client hold COMn SIGNAL\n");
    return 2;
}

int main(int argc, char** argv) {
    /* Lines end in LF alone, as the script that reads them expects. */
    _setmode(_fileno(stdout), _O_BINARY);
    QueryPerformanceFrequency(&frequency);
    if (argc < 3) return usage();
    if (strcmp(argv[1], "poll") == 0 && argc <= 5) {
        const int count = argc >= 4 ? atoi(argv[3]) : 1;
        const char* style = argc == 5 ? argv[4] : "wait";
        COMMTIMEOUTS timeouts = kWait;
        if (strcmp(style, "interval") == 0)
            timeouts = kInterval;
        else if (strcmp(style, "nowait") == 0)
            timeouts = kNoWait;
        else if (strcmp(style, "wait") != 0)
            return usage();
        return count > 0 ? pollPort(argv[2], count, timeouts) : usage();
    }
    if (strcmp(argv[1], "preset") == 0 && argc == 4) return preset(argv[2], argv[3]);
    if (strcmp(argv[1], "probe") == 0 && argc == 3) return probe(argv[2]);
    if (strcmp(argv[1], "hold") == 0 && argc == 4) return holdPort(argv[2], argv[3]);
    return usage();
}
