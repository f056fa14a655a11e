// The contract's session laid out in the model, through its set-up API.
#pragma once

#include "platform/emulated/emulated_system.h"
#include "session_fixture.h"

class EmulatedFixture final : public SessionFixture {
public:
    static constexpr const char* kName = "Emulated";

    // The contract programs' own file, as the model's host shows it.
    EmulatedFixture();

    SystemApi& system() override { return model_; }
    bool runsOnWine() const override { return false; }

    std::vector<std::uint32_t> codePages() override { return {1252, 932}; }
    void useCodePage(std::uint32_t codePage) override { model_.setCodePage(codePage); }

    std::string privateKey() override;
    void setValue(const std::string& keyPath, const std::string& valueName, std::uint32_t type,
                  const std::vector<std::uint8_t>& data) override;
    void refuseSettingValues(const std::string& keyPath) override;

    std::string uniqueName(const std::string& base) override { return base; }
    void createMutex(const std::string& name) override;
    void createMutexHeldElsewhere(const std::string& name) override;
    void createAbandonedMutex(const std::string& name) override;
    void createEvent(const std::string& name, bool manualReset, bool signalled) override;
    std::span<std::byte> createMapping(const std::string& name, std::size_t size) override;
    void createReservedMapping(const std::string& name, std::size_t size,
                               std::size_t committed) override;
    void createRefusingObject(ObjectKind kind, const std::string& name) override;

    std::string createFile(const std::string& name, const std::string& contents) override;
    RunningProcess startProcess() override;
    RunningProcess startRefusingProcess() override;

    bool hasHost() const override { return true; }
    std::string hostDirectory() override;
    void writeHostFile(const std::string& hostPath, const std::string& contents) override;
    std::uint16_t closedTcpPort() override { return 20001; }
    std::uint16_t tcpPeer(TcpPeerKind kind) override;
    std::string tcpRequests(std::uint16_t port) override;

    EmulatedSystem& model() { return model_; }

private:
    // A process in the model's table, as the Windows fixture's child is named; `refusing`
    // makes it grant nobody any access.
    RunningProcess startChild(bool refusing);

    EmulatedSystem model_;
    std::uint64_t directories_ = 0;
    std::uint16_t nextPort_ = 20002;
};
