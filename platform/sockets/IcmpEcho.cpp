/*
 * Sends one ICMP echo request and times the reply. icmpEchoBy opens the socket, builds the 8-byte
 * request with its checksum, then polls until one deadline while echoReplyIn filters what arrives
 * and the sequence number picks out this call's reply. The socket is opened and closed per call,
 * so concurrent calls share no state here but nextSequence.
 */
#include "platform/sockets/IcmpEcho.h"

#include <netinet/in.h>
#include <netinet/ip.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>

namespace platform {

namespace {
using Clock = std::chrono::steady_clock;

constexpr int kEchoHeaderSize = 8;  // type, code, checksum, identifier, sequence
constexpr uint8_t kEchoRequest = 8, kEchoReply = 0;

// Atomic so that concurrent calls take different numbers; it wraps to 0 after 65535, so a number
// recurs after 65536 calls.
std::atomic<uint16_t> nextSequence{1};

int openSocket(IcmpSocketKind kind) {
    int type = kind == IcmpSocketKind::datagram ? SOCK_DGRAM : SOCK_RAW;
    // Non-blocking, so a recvfrom that finds nothing after poll reported data returns at once and
    // the deadline still holds.
    return ::socket(AF_INET, type | SOCK_CLOEXEC | SOCK_NONBLOCK, IPPROTO_ICMP);
}

// Internet checksum: adds big-endian 16-bit words, folds the carries back in and inverts. With
// identifier 0x1234 and sequence 1 the request sums to 0x0800 + 0x1234 + 0x0001 = 0x1A35, giving
// 0xE5CA.
uint16_t checksum(const unsigned char* p, size_t n) {
    uint32_t sum = 0;
    for (size_t i = 0; i + 1 < n; i += 2) sum += static_cast<uint32_t>(p[i] << 8 | p[i + 1]);
    // An odd last byte counts as the high half of a word padded with zero.
    if (n & 1) sum += static_cast<uint32_t>(p[n - 1] << 8);
    while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<uint16_t>(~sum);
}

// The echo reply inside what one recv gave, or null: a raw socket hands over the IP header
// too, and every ICMP message that reaches this host.
const unsigned char* echoReplyIn(IcmpSocketKind kind, const unsigned char* p, size_t n, uint32_t from,
                                 uint32_t expectedFrom) {
    if (kind == IcmpSocketKind::raw) {
        if (n < 20) return nullptr;
        // The low four bits count 32-bit words: a first byte of 0x45 gives 5 * 4 = 20 bytes.
        // Headers with options are longer, so a fixed offset would miss the echo.
        size_t header = static_cast<size_t>(p[0] & 0x0F) * 4;
        if (header < 20 || n < header + kEchoHeaderSize) return nullptr;
        p += header;
        n -= header;
        if (from != expectedFrom) return nullptr;
    }
    // Also drops echo requests, which a raw socket sees when this host is being pinged.
    if (n < kEchoHeaderSize || p[0] != kEchoReply || p[1] != 0) return nullptr;
    return p;
}
}  // namespace

bool canOpenIcmpSocket(IcmpSocketKind kind) {
    int fd = openSocket(kind);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

int icmpEchoBy(IcmpSocketKind kind, uint32_t address, int timeoutMs) {
    int fd = openSocket(kind);
    if (fd < 0) return -1;
    const uint16_t sequence = nextSequence.fetch_add(1);
    // The kernel puts its own identifier into datagram echoes and only hands back replies
    // that carry it; a raw socket sees everything, so it names itself.
    const uint16_t identifier = static_cast<uint16_t>(getpid() ^ 0x5157);
    unsigned char request[kEchoHeaderSize] = {kEchoRequest, 0, 0, 0,
                                              static_cast<unsigned char>(identifier >> 8),
                                              static_cast<unsigned char>(identifier),
                                              static_cast<unsigned char>(sequence >> 8),
                                              static_cast<unsigned char>(sequence)};
    // Summed while bytes 2 and 3 are still zero, as the checksum covers its own field.
    uint16_t sum = checksum(request, sizeof request);
    request[2] = static_cast<unsigned char>(sum >> 8);
    request[3] = static_cast<unsigned char>(sum);

    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(address);
    const Clock::time_point start = Clock::now();
    // A zero or negative timeout still sends the request but gives up before the first poll.
    const Clock::time_point end = start + std::chrono::milliseconds(timeoutMs > 0 ? timeoutMs : 0);
    int result = 0;
    if (::sendto(fd, request, sizeof request, 0, reinterpret_cast<sockaddr*>(&to), sizeof to) ==
        static_cast<ssize_t>(sizeof request)) {
        for (;;) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
            if (left <= 0) break;
            pollfd p{fd, POLLIN, 0};
            int ready = ::poll(&p, 1, static_cast<int>(left));
            if (ready < 0 && errno == EINTR) continue;
            if (ready <= 0) break;
            unsigned char reply[1500];
            sockaddr_in from{};
            socklen_t fromLen = sizeof from;
            ssize_t n = ::recvfrom(fd, reply, sizeof reply, 0, reinterpret_cast<sockaddr*>(&from), &fromLen);
            if (n <= 0) continue;
            const unsigned char* echo =
                echoReplyIn(kind, reply, static_cast<size_t>(n), ntohl(from.sin_addr.s_addr), address);
            if (!echo) continue;
            uint16_t gotId = static_cast<uint16_t>(echo[4] << 8 | echo[5]);
            uint16_t gotSeq = static_cast<uint16_t>(echo[6] << 8 | echo[7]);
            if (gotSeq != sequence || (kind == IcmpSocketKind::raw && gotId != identifier)) continue;
            auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
            result = ms > 0 ? static_cast<int>(ms) : 1;
            break;
        }
    }
    ::close(fd);
    return result;
}

}  // namespace platform
