#pragma once
#include <cstddef>
#include <cstdint>

// What stations of a session say to each other on the wire: the discovery query and answer
// (plain UDP on the session port) and the datagrams inside the links (join, welcome, refusal,
// player joined and left, application messages in a relay envelope). Little-endian, fixed
// sizes, read field by field; every reader checks the length it is given first.
namespace platform {

inline constexpr int kSessionMessageMax = 1040;  // largest application message
inline constexpr int kSessionNameSize = 70;      // a session's title, zero-terminated
inline constexpr int kPlayerNameSize = 32;       // a player's name, zero-terminated
inline constexpr int kMaxSessionPlayers = 16;

struct SessionId {
    uint8_t bytes[16] = {};
    bool isZero() const;
    bool operator==(const SessionId&) const = default;
};

// A fresh random id (instance ids, player ids).
SessionId newSessionId();
uint32_t randomPlayerId();  // never 0

// Providers: the two ways the session layer reaches other stations, both over UDP/IP.
enum class SessionProvider : uint8_t { internet = 0, lan = 1 };

// A session as a host describes it and a query finds it.
struct SessionInfo {
    SessionId instance;
    SessionId application;
    uint32_t flags = 0;
    uint32_t maxPlayers = 0;
    uint32_t currentPlayers = 0;
    uint32_t user[4] = {};
    char name[kSessionNameSize] = {};
};

// Discovery datagrams.
inline constexpr size_t kDiscoveryAnswerSize = 138;
// A query is padded with zeros to the answer's size, so that an answer never carries more
// bytes than its query brought: the port cannot amplify a forged source's traffic.
inline constexpr size_t kDiscoveryQuerySize = kDiscoveryAnswerSize;
struct DiscoveryQuery {
    SessionProvider provider = SessionProvider::internet;
    SessionId application;
};
size_t writeDiscoveryQuery(const DiscoveryQuery& query, uint8_t out[kDiscoveryQuerySize]);
bool readDiscoveryQuery(const uint8_t* data, size_t size, DiscoveryQuery& query);
size_t writeDiscoveryAnswer(SessionProvider provider, const SessionInfo& info, uint8_t out[kDiscoveryAnswerSize]);
bool readDiscoveryAnswer(const uint8_t* data, size_t size, SessionProvider& provider, SessionInfo& info);

// The word every link's connect request carries: protocol and version.
inline constexpr uint32_t kLinkConnectWord = 0x51520001;

// Datagrams inside a link; the first byte is the kind.
enum class LinkKind : uint8_t {
    message = 1,       // application message: id (joiner to host: receiver, 0 all; host to joiner: sender)
    join = 2,          // joiner to host: application, instance, name
    welcome = 3,       // host to joiner: its id, the host's id, the players already in
    refusal = 4,       // host to joiner: why not
    playerJoined = 5,  // host to joiners: id, player count, name
    playerLeft = 6,    // host to joiners: id
    inLine = 7,        // host to joiner: its join waits in line; it waits on
};

enum class JoinRefusal : uint8_t { full = 1, otherInstance = 2, refused = 3 };

inline constexpr size_t kEnvelopeSize = 5;
inline constexpr size_t kJoinSize = 1 + 16 + 16 + kPlayerNameSize;
inline constexpr size_t kRefusalSize = 2;
inline constexpr size_t kPlayerJoinedSize = 1 + 4 + 4 + kPlayerNameSize;
inline constexpr size_t kPlayerLeftSize = 5;
inline constexpr size_t kInLineSize = 1;
inline constexpr size_t kWelcomeHeadSize = 1 + 4 + 4 + 1;
inline constexpr size_t kWelcomeEntrySize = 4 + kPlayerNameSize;
inline constexpr size_t kWelcomeMaxSize = kWelcomeHeadSize + kMaxSessionPlayers * kWelcomeEntrySize;

struct PlayerEntry {
    uint32_t id = 0;
    char name[kPlayerNameSize] = {};
};

struct JoinRequest {
    SessionId application;
    SessionId instance;
    char name[kPlayerNameSize] = {};
};

struct Welcome {
    uint32_t yourId = 0;
    uint32_t hostId = 0;
    int count = 0;
    PlayerEntry players[kMaxSessionPlayers];
};

// One datagram of a link, read: the kind and the fields of that kind. An application
// message points into the datagram.
struct LinkDatagram {
    LinkKind kind = LinkKind::message;
    uint32_t id = 0;           // message: its envelope's id; playerJoined, playerLeft: the player
    uint32_t playerCount = 0;  // playerJoined
    const uint8_t* payload = nullptr;
    int payloadSize = 0;
    JoinRefusal refusal = JoinRefusal::refused;
    JoinRequest join;
    Welcome welcome;
    char name[kPlayerNameSize] = {};  // playerJoined
};

// False for anything but a whole, well-formed datagram: unknown kind, wrong length, a message
// without payload or longer than kSessionMessageMax, a welcome naming more than 16 players.
bool readLinkDatagram(const uint8_t* data, size_t size, LinkDatagram& out);

size_t writeEnvelope(uint32_t id, uint8_t out[kEnvelopeSize]);
size_t writeJoin(const JoinRequest& join, uint8_t out[kJoinSize]);
size_t writeRefusal(JoinRefusal why, uint8_t out[kRefusalSize]);
size_t writePlayerJoined(const PlayerEntry& player, uint32_t playerCount, uint8_t out[kPlayerJoinedSize]);
size_t writePlayerLeft(uint32_t id, uint8_t out[kPlayerLeftSize]);
size_t writeInLine(uint8_t out[kInLineSize]);
size_t writeWelcome(const Welcome& welcome, uint8_t out[kWelcomeMaxSize]);

// Copies text into a fixed field, cut to fit, always zero-terminated and zero-padded.
void copyBoundedText(char* field, size_t fieldSize, const char* text);

}  // namespace platform
