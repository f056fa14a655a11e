#include "emulated_fixture.h"

EmulatedFixture::EmulatedFixture() {
    const std::string program = "/opt/quenlark/contract_tests.exe";
    model_.setOwnProgramHostPath(program);
    model_.addHostFile(program, "MZ\x90");
}

std::string EmulatedFixture::privateKey() {
    const std::string key = std::string(kContractKeyRoot) + "\\Test";
    model_.createRegistryKey(key);
    return key;
}

void EmulatedFixture::setValue(const std::string& keyPath, const std::string& valueName,
                               std::uint32_t type, const std::vector<std::uint8_t>& data) {
    model_.setRegistryValue(keyPath, valueName, type, data);
}

void EmulatedFixture::refuseSettingValues(const std::string& keyPath) {
    model_.createRegistryKey(keyPath);
    model_.refuseRegistryAccess(keyPath, win::kKeySetValue);
}

void EmulatedFixture::createMutex(const std::string& name) {
    model_.createMutex(name);
}

void EmulatedFixture::createMutexHeldElsewhere(const std::string& name) {
    const std::uint32_t holder = model_.addProcess({u"holder.exe", "C:\\holder.exe"});
    model_.createMutex(name, holder);
}

void EmulatedFixture::createAbandonedMutex(const std::string& name) {
    const std::uint32_t holder = model_.addProcess({u"holder.exe", "C:\\holder.exe"});
    model_.createMutex(name, holder);
    model_.endProcess(holder);
}

void EmulatedFixture::createEvent(const std::string& name, bool manualReset, bool signalled) {
    model_.createEvent(name, manualReset, signalled);
}

std::span<std::byte> EmulatedFixture::createMapping(const std::string& name, std::size_t size) {
    return model_.createFileMapping(name, size);
}

void EmulatedFixture::createReservedMapping(const std::string& name, std::size_t size,
                                            std::size_t committed) {
    model_.createReservedFileMapping(name, size, committed);
}

void EmulatedFixture::createRefusingObject(ObjectKind kind, const std::string& name) {
    switch (kind) {
        case ObjectKind::Mutex: model_.createMutex(name); break;
        case ObjectKind::Event: model_.createEvent(name, false); break;
        case ObjectKind::Mapping: model_.createFileMapping(name, 4096); break;
    }
    model_.restrictObjectAccess(name, 0);
}

std::string EmulatedFixture::createFile(const std::string& name, const std::string& contents) {
    const std::string path = "C:\\Quenlark Contract\\" + name;
    model_.addFile(path, contents);
    return path;
}

RunningProcess EmulatedFixture::startProcess() {
    return startChild(false);
}

RunningProcess EmulatedFixture::startRefusingProcess() {
    return startChild(true);
}

RunningProcess EmulatedFixture::startChild(bool refusing) {
    RunningProcess process{0, u"quenlark_contract_child.exe",
                           "C:\\Quenlark\\quenlark_contract_child.exe"};
    process.pid =
        model_.addProcess({process.exeName, process.imagePath, 0, !refusing, !refusing, true});
    return process;
}

std::string EmulatedFixture::hostDirectory() {
    model_.setHostViewReadable(true);
    const std::string path = kContractHostDirectory + std::to_string(++directories_);
    model_.addHostDirectory(path, {1, 1000 + directories_});
    return path;
}

void EmulatedFixture::writeHostFile(const std::string& hostPath, const std::string& contents) {
    model_.addHostFile(hostPath, contents);
}

std::uint16_t EmulatedFixture::tcpPeer(TcpPeerKind kind) {
    using Behaviour = EmulatedSystem::TcpPeer::Behaviour;
    const std::uint16_t port = nextPort_++;
    switch (kind) {
        case TcpPeerKind::Answer:
            model_.listenOnTcp(port, {Behaviour::Answer, kTcpPeerReply});
            break;
        case TcpPeerKind::Close: model_.listenOnTcp(port, {Behaviour::Answer, ""}); break;
        case TcpPeerKind::Reset:
        case TcpPeerKind::ResetAtOnce: model_.listenOnTcp(port, {Behaviour::Reset, ""}); break;
        case TcpPeerKind::Silent: model_.listenOnTcp(port, {Behaviour::Silent, ""}); break;
        case TcpPeerKind::TooLong:
            model_.listenOnTcp(
                port, {Behaviour::AnswerWithoutClosing, std::string(kTcpPeerTooLongBytes, 'x')});
            break;
    }
    return port;
}

std::string EmulatedFixture::tcpRequests(std::uint16_t port) {
    std::string requests;
    for (const std::string& request : model_.tcpRequests(port)) requests += request;
    return requests;
}
