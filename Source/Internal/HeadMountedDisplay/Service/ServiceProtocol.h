#pragma once
// The fixed words of the link to the display service: its address, the handshake texts and
// version, the remote-call packet kinds and the names of the calls and signals. The runtime
// client and the stand-in service (Tools/HeadMountedDisplayService) both speak them.

#include <cstdint>

namespace CVR
{
namespace Net
{
constexpr const char* serviceHost = "::1";
constexpr uint16_t servicePort = 30322;

constexpr const char* helloText = "CorvidVR_Hello";
constexpr const char* acceptText = "KsnvqeBB_Hruqbxhhkd";
constexpr const char* refusalText =
    "Incompatible protocol version.  Please make sure your CVRService and SDK are both up to date.";
constexpr uint16_t protocolMajor = 1;
constexpr uint16_t protocolMinor = 2;
constexpr uint16_t protocolPatch = 0;

// A framed message longer than this is never sent by either side: a peer announcing one is
// dropped rather than buffered without end.
constexpr uint32_t maximumMessageBytes = 1024 * 1024;

// First byte of every remote-call packet.
constexpr uint8_t rpcMessageIdentifier = 0;

enum RpcPacketKind : uint8_t
{
    Signal = 0,
    BlockingCall = 1,
    NoHandler = 2,
    Result = 3,
};

constexpr const char* callCreateHmd = "Hmd_Create_1";
constexpr const char* callReleaseHmd = "Hmd_Release_1";
constexpr const char* callGetHmdInfo = "Hmd_GetHmdInfo_1";
constexpr const char* callConfigureTracking = "Hmd_ConfigureTracking_1";
constexpr const char* callGetNumberValue = "GetNumberValue_1";
constexpr const char* callSetNumberValue = "SetNumberValue_1";
constexpr const char* callSetNumberValues = "SetNumberValues_1";

constexpr const char* signalInitialServerState = "InitialServerState_1";
constexpr const char* signalLatencyTesterAvailable = "LatencyTesterAvailable_1";
constexpr const char* signalDefaultLogOutput = "DefaultLogOutput_1";
constexpr const char* signalHmdCountUpdate = "HMDCountUpdate_1";

} // namespace Net
} // namespace CVR
