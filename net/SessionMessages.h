#pragma once
#include <atomic>
#include <cstdint>

#include "platform/session/SessionNetwork.h"

// The application messages of a session, the receive loop and the 16 player slots. Little-
// endian; the first four bytes of each message are its type.
enum NetMessageType : int32_t { NETMSG_CHAT = 1, NETMSG_CLOSE = 2, NETMSG_SLOT = 6, NETMSG_PACKET = 7 };

inline constexpr int kPlayerSlotCount = 16;
inline constexpr int kNoFreeSlot = 255;
inline constexpr int kChatHeaderSize = 12;
inline constexpr int kPacketHeaderSize = 9;  // type, sender's slot, record size
inline constexpr int kPacketRecordSize = 64;
inline constexpr int kPacketMessageSize = kPacketHeaderSize + kPacketRecordSize;  // 73
inline constexpr int kControlMessageSize = 8;                                     // CLOSE, SLOT
inline constexpr int kMessagesPerPass = 256;  // application messages taken per main-loop pass

struct PlayerSlot {
    int32_t active;
    uint32_t dpid;
    int32_t waiting;
    int32_t size;
    uint8_t data[1024];
    // Records of this slot were lost here before the waiting one (refused by this station's
    // queue, or replaced before they were taken): its number starts the count afresh.
    int32_t afterLoss;
};

extern PlayerSlot playerSlots[kPlayerSlotCount];
extern int slotUsed[kPlayerSlotCount];  // the host's allocation marks
extern int sessionClosed;
extern int sendEnabled;
extern uint8_t mySlot;
extern int hostedPlayerCount;  // the player count the host reports to the lobby server
extern char* lastChatLine;     // the session's last chat line (malloc), or null
extern int chatLineReady;

// The prepared messages.
extern uint8_t closeMessage[kControlMessageSize];
extern uint8_t slotMessage[kControlMessageSize];
extern uint8_t packetMessage[kPacketHeaderSize + 1024];

void resetSessionMessages();
void pumpReceive();
// A host's main thread, on every pass wherever it is (menus, loading, battle): each newcomer
// waiting gets its slot at once, and each leaver's slot is freed. Only the joins and leaves
// before the first waiting message are taken; the messages stay for pumpReceive.
void answerJoins();
// One application message as pumpReceive takes it, from the player with that id; afterLoss:
// messages of that sender were refused here just before it.
void receiveSessionMessage(uint32_t sender, const uint8_t* data, int size, bool afterLoss = false);
// To one player (its id) or to all (0): CLOSE and SLOT go guaranteed with 8 bytes, the others
// unguaranteed with size bytes. 1 when handed to the transport.
int sendSessionMessage(const void* message, uint32_t to, int size);
int sendChat(const char* text);
// "%s > %s" with the player's name ("unknown" without one) and the text, malloc'd; null when
// there is no text or no memory.
char* formatChatLine(uint32_t dpid, const char* text);

int allocPlayerSlot();
void initPlayerSlot(int slot, uint32_t dpid);
void freePlayerSlot(uint32_t dpid);
void clearPlayerSlots();
int takeHostSlot();
// The menus' reset: every slot's active flag and player id 0.
void emptyPlayerSlots();

// The host's check of what a joiner sends, on the network thread: a joiner speaks only for
// the slot the host gave it, never closes the session or hands out slots, and never asks for
// a resend (net/HostileInputs.md lists every field and its answer).
platform::RelayVerdict checkJoinerMessage(uint32_t sender, const uint8_t* data, int size);
// What a joiner may send the host of each kind a second: battle records at several times a fast
// station's rate, chat at what a typing player never reaches.
inline constexpr int kRecordsPerSecond = 500;
inline constexpr int kChatPerSecond = 10;
platform::MessageBudget joinerMessageBudget(const uint8_t* data, int size);
// The host drops the player with that id (whose link fails it, as a flooder's).
void dropSessionPlayer(uint32_t dpid);
