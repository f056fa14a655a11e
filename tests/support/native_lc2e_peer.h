// tools/lc2e-peer started natively for one test: run as <folder>/lc2e (so the host's
// process list names it as the Linux engine), beside a machine.cfg that names Docking
// Station, with HOME set to <folder>/home, in a fresh
// folder of its own that goes with it. Ready once it listens and its port files are
// written; killed and reaped when the object goes, on every path.
#pragma once

#ifndef _WIN32

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

class NativeLc2ePeer {
public:
    // `name` is the program's file name as the process list shows it.
    explicit NativeLc2ePeer(const std::vector<std::string>& options,
                            const std::string& name = "lc2e") {
        namespace fs = std::filesystem;
        std::string pattern = (fs::temp_directory_path() / "quenlark-lc2e-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) return;
        folder_ = pattern;
        fs::create_directory(home());
        // Its game, as an installed engine's machine.cfg beside it names it.
        std::ofstream(folder_ + "/machine.cfg") << "\"Game Name\" \"Docking Station\"\n";
        const std::string argv0 = folder_ + "/" + name;
        std::vector<std::string> arguments = {argv0,     "--ready",   folder_ + "/ready", "--log",
                                              logPath(), "--accepts", acceptsPath()};
        arguments.insert(arguments.end(), options.begin(), options.end());
        std::vector<char*> argv;
        for (std::string& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        std::string homeVariable = "HOME=" + home();
        char* environment[] = {homeVariable.data(), nullptr};
        if (::posix_spawn(&pid_, QUENLARK_LC2E_PEER, nullptr, nullptr, argv.data(), environment) !=
            0) {
            pid_ = 0;
            return;
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            std::ifstream ready(folder_ + "/ready");
            unsigned pid = 0;
            if (ready >> pid >> port_) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        port_ = 0;
    }
    ~NativeLc2ePeer() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        std::error_code ignored;
        if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
    }
    NativeLc2ePeer(const NativeLc2ePeer&) = delete;
    NativeLc2ePeer& operator=(const NativeLc2ePeer&) = delete;

    bool ready() const { return port_ != 0; }
    std::uint32_t pid() const { return static_cast<std::uint32_t>(pid_); }
    std::uint16_t port() const { return static_cast<std::uint16_t>(port_); }
    const std::string& folder() const { return folder_; }
    std::string home() const { return folder_ + "/home"; }
    // Every request it took, one after the other.
    std::string requests() const {
        std::ifstream log(logPath(), std::ios::binary);
        std::ostringstream text;
        text << log.rdbuf();
        return text.str();
    }

    // How many connections it took.
    std::size_t connections() const {
        std::ifstream log(acceptsPath(), std::ios::binary);
        std::size_t count = 0;
        for (std::string line; std::getline(log, line);) ++count;
        return count;
    }

private:
    std::string logPath() const { return folder_ + "/requests"; }
    std::string acceptsPath() const { return folder_ + "/accepts"; }

    std::string folder_;
    pid_t pid_ = 0;
    unsigned port_ = 0;
};

#endif
