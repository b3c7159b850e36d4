// Networking commands: TCP and UDP sockets in 1024 numbered slots, and
// documents fetched with one blocking HTTP GET into a file or a string.
//
// Sockets are non-blocking unless a program switches one to blocking. Every
// call leaves the last socket error number in the network error (NetError,
// NetErrorText): 10035 would block, 10036 in progress (also a connect that
// timed out), 10054 reset by the peer, 10061 refused, 11001 host not found,
// 8 when all 1024 slots are taken. The socket calls never touch the runtime
// status. Addresses are 32-bit IPv4 numbers in host order (the first dotted
// number in the most significant byte), ports plain numbers 0 to 65535.
#pragma once

#include <cstdint>

#include "core/str_value.h"

namespace qbx {

inline constexpr int32_t kSocketSlotCount = 1024;

// Start and shutdown are counted. The last shutdown closes every slot.
bool NetStart();
void NetShutdown();

// The last socket error number, and "%d %s" with the system's text for it
// (an empty text when the system has none).
int32_t NetError();
StrValue NetErrorText();

// A TCP listener on the port (0 picks a free one) of every local address,
// address reuse on, backlog 10, non-blocking. The new slot or -1.
int32_t SocketListen(int32_t port);
// The next waiting connection as a new slot (-1 with 10035 when none
// waits); peer_ip receives the peer's address. A UDP slot gives -1 with
// network error 0.
int32_t SocketAccept(int32_t slot, int32_t& peer_ip);
// A TCP connection to a host name or dotted text ("" is this machine).
// Waits up to timeout_ms; 0 or less, or more than 30000, waits 30000.
int32_t SocketConnect(const char* host, int32_t port, int32_t timeout_ms);
// A UDP socket bound to the port (not bound when 0), address reuse and
// broadcast on, non-blocking.
int32_t SocketOpenUdp(int32_t port);

// Sends the whole text (zero bytes included): the bytes sent, or -1. A UDP
// slot needs a target and gives -1 with 10039 without sending. A peer that
// takes nothing for the send timeout fails the send with 10060.
int32_t SocketSend(int32_t slot, const StrValue& text);
// For a UDP slot one datagram to ip and port (both 0: -1 with 10039); for a
// TCP slot as SocketSend, ip and port ignored.
int32_t SocketSendTo(int32_t slot, const StrValue& text, int32_t ip, int32_t port);
// One receive of up to max_length bytes into text, which is cut at its
// first zero byte. Returns the bytes received; 0 when the peer closed or
// reset the connection; -2 when nothing waits; -1 on another error. text is
// empty in every case but the first. For a UDP slot the sender becomes the
// slot's remote address; a datagram longer than max_length is dropped with
// -1 and 10040.
int32_t SocketReceive(int32_t slot, StrValue& text, int32_t max_length);
// Closes the slot (linger off, both directions shut down) and frees it;
// true when the socket closed cleanly.
bool SocketClose(int32_t slot);
bool SocketSetBlocking(int32_t slot, bool on);
// The slot's stored address: a listener's local one, a connection's peer,
// a UDP slot's bound port and, after a receive, its last sender.
int32_t SocketRemoteIp(int32_t slot);
int32_t SocketRemotePort(int32_t slot);

// How long a send waits for a peer that takes nothing before it fails
// (milliseconds; 0 or less, or more than 30000, means 30000, the default).
void SetSocketSendTimeout(int32_t timeout_ms);

// The address of a name ("" is this machine), or -1 when it has none.
int32_t HostToIp(const char* name);
StrValue IpToText(int32_t ip);
// This machine's IPv4 addresses as dotted texts joined by "|", the loopback
// address last.
StrValue LocalIpList();

// Web requests: HTTP/1.0 GET of path from host (a name or dotted text;
// port 0 means 80) with the same timeout rule as SocketConnect. The response
// header is skipped unread, whatever its status; the body goes to the file
// as it arrives, or into the string up to max_length bytes (the string ends
// at its first zero byte). A server that sends nothing for the timeout ends
// the request with failure (10060).
//
// A host that begins with "https://" is fetched over TLS with the server's
// certificate checked (port 0 means 443), with the same results; one that
// begins with "http://" is the plain request. A refused certificate gives
// 12045, another TLS failure 12157.
//
// WebGetToFile is true when the transfer ran to its end. A file name that
// begins with "mem://", or a file that cannot be created or written, fails
// with status 3 (the network error tells of network failures only).
bool WebGetToFile(const char* host, const char* path, int32_t port, const char* file_name,
                  int32_t timeout_ms);
// The body, empty or partial on failure (NetError says which).
StrValue WebGetToString(const char* host, const char* path, int32_t port, int32_t max_length,
                        int32_t timeout_ms);

// Certificate authorities for https: the PEM file's authorities are trusted
// instead of the system's, so a game can be tested against a server whose
// certificate its own test authority signed. Null or "" goes back to the
// system's authorities.
void WebTrustAuthorities(const char* pem_file);

// End path: closes every slot and ends networking, whatever its count.
void NetShutdownAll();

// Message session: one process hosts a session on a TCP port (less than 1
// means 27910), others join it by host name. Every process registers
// players by name and gets a player id for each (the host hands them out
// from 101); players send each other texts of at most 1024 bytes, to one
// player or to all, and each player's texts wait in its queue until the
// program takes them. A background thread runs the session: it reads and,
// on the host, relays the frames. One session per process.
//
// Hosting ends any session, listens on the port and joins it from this
// machine. True when hosting.
bool NetHostSession(int32_t port);
// Ends any session, connects (waiting up to 5 s), registers this process
// with the host and announces the join. False when no host took it within
// 5 s.
bool NetJoinSession(const char* host, int32_t port);
// Stops the session thread, closes the session's sockets and forgets its
// players and queues. Ids start again at 101.
void NetEndSession();
// Registers a player (name: at most 127 characters). Its id, or 0 when the
// host gave none within 5 s.
int32_t NetCreatePlayer(const char* name);
// Sends text from sender to the receiver's player (0: to every player but
// the sender). False when nothing was sent: no link to the host (10057),
// an id outside 0 to 65535 (10022), a text over 1024 bytes (10040), or
// 4 MB already waiting for a host that does not keep up (10055: try again
// later).
bool NetSendMessage(int32_t sender, int32_t receiver, const StrValue& text);
// The oldest text waiting for a player of this process, taken from its
// queue; empty when none waits.
StrValue NetGetMessage(int32_t player);
// Tells the host that the player leaves (ids 1 to 65279; others do
// nothing) and forgets it here. The host only removes a player that was
// registered from this process.
void NetKillPlayer(int32_t player);
// On the host: whether new processes may join and new players register.
// On after every host, join or end.
void NetAllowJoin(bool on);
// On the host: the own id of the process that joined first among those not
// yet taken; 0 when none, and always 0 on a joined process.
int32_t NetNewPlayer();
// Asks the host how many ids it has registered (each joined process's own
// id included). -1 when no answer came within 5 s.
int32_t NetPlayerCount();
// Asks the host for a player's name: empty for an id it does not know,
// "NO_DATA" when no answer came within 5 s.
StrValue NetPlayerName(int32_t player);
// End path: tells the host that every player of this process leaves, then
// ends the session.
void NetLeaveSession();

}  // namespace qbx
