// A session participant for the multi-process tests: it runs the session
// commands one line at a time from a command file that the test appends to,
// and answers each numbered line with "=N result" on its standard output.
// No window: it links only the networking library, so it also runs under
// the sanitizers.
//
// Lines: "N host PORT", "N join HOST PORT", "N create NAME",
// "N send FROM TO TEXT", "N get ID", "N await ID SECONDS" (the next text, or
// "(none)"), "N new", "N kill ID", "N allow 0|1", "N count", "N name ID",
// "N end", "N leave" (the end path's farewell), "N quit" (ends the process
// with the session still running, as a crash would).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "net/net.h"

namespace {

using Clock = std::chrono::steady_clock;

int Int(std::istringstream& in) {
  int value = 0;
  in >> value;
  return value;
}

std::string Rest(std::istringstream& in) {
  std::string rest;
  std::getline(in, rest);
  return rest.empty() ? rest : rest.substr(1);
}

std::string Await(int player, double seconds) {
  const auto end = Clock::now() + std::chrono::duration<double>(seconds);
  do {
    const qbx::StrValue text = qbx::NetGetMessage(player);
    if (text.Length() > 0) return text.Text();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  } while (Clock::now() < end);
  return "(none)";
}

std::string Run(const std::string& verb, std::istringstream& in) {
  if (verb == "host") return std::to_string(qbx::NetHostSession(Int(in)));
  if (verb == "join") {
    std::string host;
    in >> host;
    return std::to_string(qbx::NetJoinSession(host.c_str(), Int(in)));
  }
  if (verb == "create") return std::to_string(qbx::NetCreatePlayer(Rest(in).c_str()));
  if (verb == "send") {
    const int from = Int(in);
    const int to = Int(in);
    return std::to_string(qbx::NetSendMessage(from, to, qbx::StrValue(Rest(in).c_str())));
  }
  if (verb == "get") return qbx::NetGetMessage(Int(in)).Text();
  if (verb == "await") {
    const int player = Int(in);
    double seconds = 0;
    in >> seconds;
    return Await(player, seconds);
  }
  if (verb == "new") return std::to_string(qbx::NetNewPlayer());
  if (verb == "kill") return qbx::NetKillPlayer(Int(in)), "ok";
  if (verb == "allow") return qbx::NetAllowJoin(Int(in) != 0), "ok";
  if (verb == "count") return std::to_string(qbx::NetPlayerCount());
  if (verb == "name") return qbx::NetPlayerName(Int(in)).Text();
  if (verb == "end") return qbx::NetEndSession(), "ok";
  if (verb == "send-end") {  // a last text, then the end at once
    const int from = Int(in);
    const int to = Int(in);
    const bool sent = qbx::NetSendMessage(from, to, qbx::StrValue(Rest(in).c_str()));
    qbx::NetEndSession();
    return std::to_string(sent);
  }
  if (verb == "leave") return qbx::NetLeaveSession(), "ok";
  return "unknown command " + verb;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s COMMAND_FILE\n", argv[0]);
    return 2;
  }
  std::ifstream commands(argv[1], std::ios::binary);
  std::string pending;
  for (;;) {
    std::string line;
    const int c = commands.get();
    if (c == EOF) {
      commands.clear();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      continue;
    }
    if (c != '\n') {
      pending += static_cast<char>(c);
      continue;
    }
    line.swap(pending);
    std::istringstream in(line);
    std::string number, verb;
    in >> number >> verb;
    if (verb == "quit") {
      std::printf("=%s bye\n", number.c_str());
      std::fflush(stdout);
      std::_Exit(0);
    }
    const std::string result = Run(verb, in);
    std::printf("=%s %s\n", number.c_str(), result.c_str());
    std::fflush(stdout);
  }
}
