// A native program that plays the Linux engine's CAOS port for the tests: it listens on
// a TCP port of 127.0.0.1 or another loopback address (the first free one from 20001 up), writes
// that port to the port files in $HOME, and answers each client the way the engine does: it reads
// CAOS text up to a line "rscr", then at the end of its next tick sends the reply and closes. The
// reply is the text of every `outs "..."` line, in order.
//
// Options (each also shapes what a faulty engine or port file looks like):
//   --first-port N     the first port tried (default 20001)
//   --address ADDR     the address listened on: 127.0.0.1 (default), 0.0.0.0, ::1 or ::
//   --v6only           with :: or ::1, IPV6_V6ONLY: IPv4 connections are not taken
//   --game NAME        dockingstation (default) or creatures3: which game's folder
//                      gets a port file besides ~/.creaturesengine
//   --port-file TEXT   write TEXT to the port files instead of the port
//   --no-port-file     write no port file
//   --mode MODE        answer (default), silent (never answers nor closes), endless
//                      (sends without end), close (closes without a reply)
//   --delay MS         the tick: how long the answer waits (default 50)
//   --ready FILE       once listening, write "PID PORT\n" to FILE
//   --lifetime S       exit after S seconds (default 60)
//   --log FILE         append each request taken (up to its "rscr" line) to FILE
//   --accepts FILE     append a line "accepted" to FILE for each connection taken
//   --descriptors N    hold N more descriptors (of /dev/null) below the listening socket,
//                      as an engine with very many files open does
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Options {
    int firstPort = 20001;
    std::string game = "dockingstation";
    std::string portFileText;
    bool portFileTextGiven = false;
    bool writePortFile = true;
    std::string mode = "answer";
    int delayMs = 50;
    std::string readyFile;
    int lifetimeSeconds = 60;
    std::string logFile;
    std::string acceptsFile;
    std::string address = "127.0.0.1";
    bool v6only = false;
    int descriptors = 0;
};

bool parse(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        const bool hasValue = i + 1 < argc;
        if (option == "--no-port-file") {
            options.writePortFile = false;
        } else if (option == "--v6only") {
            options.v6only = true;
        } else if (!hasValue) {
            return false;
        } else if (option == "--first-port") {
            options.firstPort = std::atoi(argv[++i]);
        } else if (option == "--game") {
            options.game = argv[++i];
        } else if (option == "--port-file") {
            options.portFileText = argv[++i];
            options.portFileTextGiven = true;
        } else if (option == "--mode") {
            options.mode = argv[++i];
        } else if (option == "--delay") {
            options.delayMs = std::atoi(argv[++i]);
        } else if (option == "--ready") {
            options.readyFile = argv[++i];
        } else if (option == "--lifetime") {
            options.lifetimeSeconds = std::atoi(argv[++i]);
        } else if (option == "--log") {
            options.logFile = argv[++i];
        } else if (option == "--accepts") {
            options.acceptsFile = argv[++i];
        } else if (option == "--address") {
            options.address = argv[++i];
        } else if (option == "--descriptors") {
            options.descriptors = std::atoi(argv[++i]);
        } else {
            return false;
        }
    }
    const bool knownAddress = options.address == "127.0.0.1" || options.address == "0.0.0.0" ||
                              options.address == "::1" || options.address == "::";
    return knownAddress && (options.mode == "answer" || options.mode == "silent" ||
                            options.mode == "endless" || options.mode == "close");
}

// Binds the first free port from `first` up on the address asked for; -1 when none
// could be had.
int listenFrom(const Options& options, int& port) {
    const bool ipv6 = options.address.find(':') != std::string::npos;
    for (port = options.firstPort; port <= 65535 && port < options.firstPort + 1000; ++port) {
        const int fd = ::socket(ipv6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return -1;
        int bound = -1;
        if (ipv6) {
            const int only = options.v6only ? 1 : 0;
            ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &only, sizeof only);
            sockaddr_in6 address{};
            address.sin6_family = AF_INET6;
            address.sin6_port = htons(static_cast<std::uint16_t>(port));
            address.sin6_addr = options.address == "::1" ? in6addr_loopback : in6addr_any;
            bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        } else {
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_port = htons(static_cast<std::uint16_t>(port));
            address.sin_addr.s_addr =
                htonl(options.address == "0.0.0.0" ? INADDR_ANY : INADDR_LOOPBACK);
            bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        }
        if (bound == 0 && ::listen(fd, 8) == 0) return fd;
        ::close(fd);
    }
    return -1;
}

void writeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

void writePortFiles(const Options& options, int port) {
    const char* home = std::getenv("HOME");
    if (home == nullptr || !options.writePortFile) return;
    const std::string text =
        options.portFileTextGiven ? options.portFileText : std::to_string(port) + "\n";
    for (const std::string& folder : {std::string("/.creaturesengine"), "/." + options.game}) {
        const std::string directory = home + folder;
        ::mkdir(directory.c_str(), 0755);
        writeFile(directory + "/port", text);
    }
}

// The text of each `outs "..."` line, as the engine would print it.
std::string replyTo(const std::vector<std::string>& lines) {
    std::string reply;
    for (const std::string& line : lines) {
        const std::string start = "outs \"";
        if (line.rfind(start, 0) != 0 || line.size() < start.size() + 1 || line.back() != '"') {
            continue;
        }
        reply += line.substr(start.size(), line.size() - start.size() - 1);
    }
    return reply;
}

void sendAll(int fd, const std::string& text) {
    std::size_t sent = 0;
    while (sent < text.size()) {
        const ssize_t wrote = ::send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (wrote <= 0) return;
        sent += static_cast<std::size_t>(wrote);
    }
}

// One client: the CAOS lines up to "rscr", then the answer the mode asks for.
void serve(int client, const Options& options) {
    std::string pending;
    std::string request;
    std::vector<std::string> lines;
    bool complete = false;
    char chunk[4096];
    while (!complete && pending.size() < 1024 * 1024) {
        const ssize_t got = ::recv(client, chunk, sizeof chunk, 0);
        if (got <= 0) return;
        pending.append(chunk, static_cast<std::size_t>(got));
        std::size_t end;
        while ((end = pending.find('\n')) != std::string::npos) {
            std::string line = pending.substr(0, end);
            request += pending.substr(0, end + 1);
            pending.erase(0, end + 1);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line == "rscr") {
                complete = true;
                break;
            }
            lines.push_back(line);
        }
    }
    if (!complete) return;
    if (!options.logFile.empty()) {
        std::ofstream(options.logFile, std::ios::binary | std::ios::app) << request;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(options.delayMs));
    if (options.mode == "answer") {
        sendAll(client, replyTo(lines));
    } else if (options.mode == "silent") {
        // Holds the connection until the client gives up.
        while (::recv(client, chunk, sizeof chunk, 0) > 0) {
        }
    } else if (options.mode == "endless") {
        const std::string line(4096, 'x');
        for (;;) {
            if (::send(client, line.data(), line.size(), MSG_NOSIGNAL) <= 0) break;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: lc2e-peer [--first-port N] [--address ADDR] [--v6only] [--game NAME] "
                     "[--port-file TEXT] "
                     "[--no-port-file] [--mode answer|silent|endless|close] "
                     "[--delay MS] [--ready FILE] [--lifetime S] [--log FILE] [--accepts FILE] "
                     "[--descriptors N]\n");
        return 2;
    }
    ::signal(SIGPIPE, SIG_IGN);
    if (options.descriptors > 0) {
        rlimit limit{};
        ::getrlimit(RLIMIT_NOFILE, &limit);
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
        for (int i = 0; i < options.descriptors; ++i) {
            if (::open("/dev/null", O_RDONLY | O_CLOEXEC) < 0) {
                std::perror("lc2e-peer: no descriptor left");
                return 1;
            }
        }
    }
    int port = 0;
    const int listener = listenFrom(options, port);
    if (listener < 0) {
        std::perror("lc2e-peer: no port to listen on");
        return 1;
    }
    writePortFiles(options, port);
    if (!options.readyFile.empty()) {
        // Written whole under another name first, so a reader never sees half of it.
        const std::string partial = options.readyFile + ".partial";
        writeFile(partial, std::to_string(::getpid()) + " " + std::to_string(port) + "\n");
        std::rename(partial.c_str(), options.readyFile.c_str());
    }

    const auto end =
        std::chrono::steady_clock::now() + std::chrono::seconds(options.lifetimeSeconds);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              end - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0) break;
        pollfd entry{listener, POLLIN, 0};
        if (::poll(&entry, 1, static_cast<int>(left)) <= 0) continue;
        const int client = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        if (!options.acceptsFile.empty()) {
            std::ofstream(options.acceptsFile, std::ios::binary | std::ios::app) << "accepted\n";
        }
        // One client at a time is enough for the tests; a silent or endless one is held
        // on its own thread so the port stays open for the next.
        std::thread([client, options] {
            serve(client, options);
            ::close(client);
        }).detach();
    }
    ::close(listener);
    return 0;
}
