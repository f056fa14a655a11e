// CAOSProxy's inverter on the model, as the bridge tests need it: cpxinvrt.exe hosting the
// four objects of CPXSHM, its own pid in the block, and the relay's answer (lc2e's reply
// and a terminating NUL).
#pragma once

#include <string>

#include "platform/emulated/emulated_engine.h"

inline EngineSetup caosProxyInverter(
    EngineReply reply = {EngineReply::Kind::Answer, std::string("DiagnosticTest\0", 15), 0, {}}) {
    EngineSetup setup;
    setup.gameName = "CPXSHM";
    setup.exeName = u"cpxinvrt.exe";
    setup.imagePath = "Z:\\home\\player\\caosproxy\\cpxinvrt.exe";
    setup.handler = [reply](const std::string&) { return reply; };
    return setup;
}
