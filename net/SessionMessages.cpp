#include "net/SessionMessages.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "net/SessionHooks.h"
#include "net/SessionLayer.h"
#include "net/SessionList.h"
#include "platform/base/Counter.h"

PlayerSlot playerSlots[kPlayerSlotCount];
int slotUsed[kPlayerSlotCount];
int sessionClosed = 0;
int sendEnabled = 0;
uint8_t mySlot = 0;
int hostedPlayerCount = 0;
char* lastChatLine = nullptr;
int chatLineReady = 0;

uint8_t closeMessage[kControlMessageSize];
uint8_t slotMessage[kControlMessageSize];
uint8_t packetMessage[kPacketHeaderSize + 1024];

namespace {

// The player id that owns each slot as the host gave it out, read by the network thread's
// check of what joiners send.
std::atomic<uint32_t> slotOwners[kPlayerSlotCount];

uint64_t budgetPass = ~0ull;
int messagesLeft = kMessagesPerPass;

int32_t readI32(const uint8_t* p) {
    return static_cast<int32_t>(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

void writeI32(uint8_t* p, int32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
}

bool fromHost(uint32_t sender) {
    platform::SessionNetwork* network = sessionNetwork();
    return network && !isSessionHost && sender != 0 && sender == network->hostPlayerId();
}

void reportPlayerCount() {
    if (providerKind == PROVIDER_TCPIP && onHostedPlayerCountChanged) onHostedPlayerCountChanged(hostedPlayerCount);
}

void onPlayerJoined(const platform::SessionEvent& event) {
    if (!isSessionHost) return;
    int slot = allocPlayerSlot();
    // The newcomer holds its slot from now on, so one that leaves before its first record
    // gives it back.
    if (slot != kNoFreeSlot) initPlayerSlot(slot, event.player);
    slotMessage[4] = static_cast<uint8_t>(slot);
    sendSessionMessage(slotMessage, event.player, kControlMessageSize);
    hostedPlayerCount = static_cast<int>(event.playerCount);
    reportPlayerCount();
}

void onPlayerLeft(const platform::SessionEvent& event) {
    if (sessionClosed) return;
    freePlayerSlot(event.player);
    if (isSessionHost) {
        --hostedPlayerCount;
        reportPlayerCount();
    }
}

void onChat(uint32_t sender, const uint8_t* data, int size) {
    if (size <= kChatHeaderSize) return;
    // The text ends at its terminator or at the end of the message, whichever comes first.
    int length = static_cast<int>(strnlen(reinterpret_cast<const char*>(data + kChatHeaderSize),
                                          static_cast<size_t>(size - kChatHeaderSize)));
    char text[1040];
    std::memcpy(text, data + kChatHeaderSize, static_cast<size_t>(length));
    text[length] = 0;
    char* line = formatChatLine(sender, text);
    if (!line) return;
    std::free(lastChatLine);
    lastChatLine = line;
    chatLineReady = 1;
}

void onPacket(uint32_t sender, const uint8_t* data, int size, bool afterLoss) {
    if (size < 5) return;
    int slot = data[4];
    if (slot >= kPlayerSlotCount) return;
    PlayerSlot& s = playerSlots[slot];
    // A record never speaks for a slot that another player holds here.
    if (s.active && s.dpid != sender) return;
    if (!s.active) {
        s.active = 1;
        s.dpid = sender;
    }
    if (afterLoss) s.afterLoss = 1;
    if (size >= kPacketMessageSize && readI32(data + 5) == kPacketRecordSize) {
        if (s.waiting) s.afterLoss = 1;
        std::memcpy(s.data, data + kPacketHeaderSize, kPacketRecordSize);
        s.size = kPacketRecordSize;
        s.waiting = 1;
    }
}

}  // namespace

void receiveSessionMessage(uint32_t sender, const uint8_t* data, int size, bool afterLoss) {
    if (!data || size < 4) return;
    const int32_t type = readI32(data);
    // What was lost may have been a record: the sender's next record starts its count afresh.
    if (afterLoss && type != NETMSG_PACKET)
        for (PlayerSlot& s : playerSlots)
            if (s.active && s.dpid == sender) s.afterLoss = 1;
    switch (type) {
    case NETMSG_CHAT:
        onChat(sender, data, size);
        break;
    case NETMSG_CLOSE:
        if (!fromHost(sender) || size < kControlMessageSize) return;
        sessionClosed = readI32(data + 4);
        emptySessionList();
        clearPlayerSlots();
        break;
    case NETMSG_SLOT:
        if (!fromHost(sender) || size < kControlMessageSize || data[4] >= kPlayerSlotCount) return;
        initPlayerSlot(data[4], localPlayerDpid);
        sendEnabled = 1;
        mySlot = data[4];
        break;
    case NETMSG_PACKET:
        if (size > kPacketMessageSize) return;
        onPacket(sender, data, size, afterLoss);
        break;
    default:
        break;
    }
}

void resetSessionMessages() {
    std::memset(closeMessage, 0, sizeof closeMessage);
    writeI32(closeMessage, NETMSG_CLOSE);
    std::memset(slotMessage, 0, sizeof slotMessage);
    writeI32(slotMessage, NETMSG_SLOT);
    std::memset(packetMessage, 0, sizeof packetMessage);
    writeI32(packetMessage, NETMSG_PACKET);
    sessionClosed = 0;
}

void pumpReceive() {
    platform::SessionNetwork* network = sessionNetwork();
    if (!network) return;
    if (platform::framePassCount() != budgetPass) {
        budgetPass = platform::framePassCount();
        messagesLeft = kMessagesPerPass;
    }
    // Every waiting join and leave, then messages up to the first battle record, while this
    // pass's share of messages lasts: chat and control messages never hold a record back.
    static platform::SessionEvent event;
    while (network->receive(event, messagesLeft > 0)) {
        if (event.kind == platform::SessionEvent::playerJoined) {
            onPlayerJoined(event);
        } else if (event.kind == platform::SessionEvent::playerLeft) {
            onPlayerLeft(event);
        } else {
            --messagesLeft;
            receiveSessionMessage(event.player, event.data, event.size, event.afterLoss);
            if (event.size >= 4 && readI32(event.data) == NETMSG_PACKET) break;
        }
    }
}

void answerJoins() {
    platform::SessionNetwork* network = sessionNetwork();
    if (!network || !isSessionHost) return;
    // The battle's receive loop runs only once the host plays, and a joiner waits for its slot
    // only a few seconds: a host still on its way into the battle would lose it.
    static platform::SessionEvent event;
    while (network->receive(event, false)) {
        if (event.kind == platform::SessionEvent::playerJoined)
            onPlayerJoined(event);
        else if (event.kind == platform::SessionEvent::playerLeft)
            onPlayerLeft(event);
    }
}

int sendSessionMessage(const void* message, uint32_t to, int size) {
    platform::SessionNetwork* network = sessionNetwork();
    if (!network || !message) return 0;
    const auto* bytes = static_cast<const uint8_t*>(message);
    int32_t type = readI32(bytes);
    if (type == NETMSG_CLOSE || type == NETMSG_SLOT) return network->send(to, true, bytes, kControlMessageSize) ? 1 : 0;
    return network->send(to, false, bytes, size) ? 1 : 0;
}

char* formatChatLine(uint32_t dpid, const char* text) {
    if (!text) return nullptr;
    char name[platform::kPlayerNameSize] = "unknown";
    platform::SessionNetwork* network = sessionNetwork();
    if (!network || !network->playerName(dpid, name, sizeof name) || !name[0]) std::strcpy(name, "unknown");
    size_t size = std::strlen(name) + 3 + std::strlen(text) + 1;
    char* line = static_cast<char*>(std::malloc(size));
    if (line) std::snprintf(line, size, "%s > %s", name, text);
    return line;
}

int sendChat(const char* text) {
    if (!text) return 0;
    char* check = formatChatLine(localPlayerDpid, text);
    if (!check) return 0;
    std::free(check);
    // Type, zero, sender, the text and its terminator, padded to the message's 16 bytes more
    // than the text; a text that would not fit one message is cut.
    uint8_t message[platform::kSessionMessageMax] = {};
    size_t length = strnlen(text, sizeof message - 16);
    writeI32(message, NETMSG_CHAT);
    writeI32(message + 8, static_cast<int32_t>(localPlayerDpid));
    std::memcpy(message + kChatHeaderSize, text, length);
    return sendSessionMessage(message, 0, static_cast<int>(length + 16));
}

int allocPlayerSlot() {
    for (int i = 0; i < kPlayerSlotCount; ++i)
        if (!slotUsed[i]) {
            slotUsed[i] = 1;
            return i;
        }
    return kNoFreeSlot;
}

void initPlayerSlot(int slot, uint32_t dpid) {
    if (slot < 0 || slot >= kPlayerSlotCount) return;
    playerSlots[slot].active = 1;
    playerSlots[slot].dpid = dpid;
    if (isSessionHost) slotOwners[slot] = dpid;
}

void freePlayerSlot(uint32_t dpid) {
    if (dpid == 0) return;  // no player has id 0: an empty slot is not "held"
    for (int i = 0; i < kPlayerSlotCount; ++i) {
        PlayerSlot& s = playerSlots[i];
        if (s.dpid != dpid) continue;
        s.active = 0;
        s.dpid = 0;
        s.waiting = 0;
        s.size = 0;
        s.afterLoss = 0;
        slotUsed[i] = 0;
        slotOwners[i] = 0;
        if (i == 0) sessionClosed = 1;
    }
}

void clearPlayerSlots() {
    for (int i = 0; i < kPlayerSlotCount; ++i) {
        slotUsed[i] = 0;
        playerSlots[i].active = 0;
        playerSlots[i].dpid = 0;
        playerSlots[i].waiting = 0;
        playerSlots[i].size = 0;
        playerSlots[i].afterLoss = 0;
        slotOwners[i] = 0;
    }
}

void emptyPlayerSlots() {
    for (PlayerSlot& s : playerSlots) {
        s.active = 0;
        s.dpid = 0;
    }
    for (auto& owner : slotOwners) owner = 0;
}

int takeHostSlot() {
    if (!isSessionHost) return 0;
    int slot = allocPlayerSlot();
    if (slot == kNoFreeSlot) return 0;
    initPlayerSlot(slot, localPlayerDpid);
    mySlot = static_cast<uint8_t>(slot);
    sendEnabled = 1;
    return 1;
}

platform::RelayVerdict checkJoinerMessage(uint32_t sender, const uint8_t* data, int size) {
    using platform::RelayVerdict;
    if (size < 4) return RelayVerdict::malformed;
    switch (readI32(data)) {
    case NETMSG_CHAT:
        return size > kChatHeaderSize ? RelayVerdict::pass : RelayVerdict::malformed;
    case NETMSG_PACKET: {
        if (size < kPacketHeaderSize) return RelayVerdict::malformed;
        int slot = data[4];
        if (slot >= kPlayerSlotCount || slotOwners[slot].load() != sender) return RelayVerdict::malformed;
        // No station of this system asks for a resend, and an answer would be charged to the
        // station asked: a joiner's request is refused, and counts against it.
        if (size > kPacketHeaderSize && (data[kPacketHeaderSize] & 0x80)) return RelayVerdict::malformed;
        return size > kPacketMessageSize ? RelayVerdict::drop : RelayVerdict::pass;
    }
    default:  // closing the session and handing out slots are the host's alone
        return RelayVerdict::malformed;
    }
}

platform::MessageBudget joinerMessageBudget(const uint8_t* data, int size) {
    // A station sends about 20 records a game second (its state every 0.05 s, a shot at once,
    // a status and an entry now and then) and at most one state a pass; a run on a fixed frame
    // time plays its seconds faster than the clock, so the budget holds a pass rate many times
    // a display's. Nobody types ten lines a second.
    enum Kind { records = 1, chat, other };
    switch (size >= 4 ? readI32(data) : 0) {
    case NETMSG_PACKET:
        return {records, kRecordsPerSecond, kRecordsPerSecond * kPacketMessageSize};
    case NETMSG_CHAT:
        return {chat, kChatPerSecond, kChatPerSecond * platform::kSessionMessageMax};
    default:
        return {other, 10, 10 * platform::kSessionMessageMax};
    }
}

void dropSessionPlayer(uint32_t dpid) {
    platform::SessionNetwork* network = sessionNetwork();
    if (network && isSessionHost && dpid != 0 && dpid != localPlayerDpid) network->dropPlayer(dpid);
}
