// Key decoding without a terminal: bytes and sequence timeouts go in, key codes
// come out.
#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::DecodedKey;
using platform::KeyDecoder;

KeyDecoder TerminalDecoder() {
  KeyDecoder d;
  d.DecodeSequences = true;
  d.EraseByte = 127;
  return d;
}

std::vector<int> Drain(KeyDecoder& d) {
  std::vector<int> codes;
  DecodedKey k;
  while (platform::TakeKey(d, k)) codes.push_back(k.Code);
  return codes;
}

// Feeds the bytes one at a time, as slow reads would deliver them, then a
// timeout when the decoder still waits for more.
std::vector<int> Decode(KeyDecoder d, const std::string& bytes) {
  for (unsigned char c : bytes) platform::FeedByte(d, c);
  if (platform::NeedsMoreBytes(d)) platform::FeedTimeout(d);
  return Drain(d);
}

struct Case {
  const char* Name;
  std::string Bytes;
  std::vector<int> Want;
};

TEST(KeyDecoder, TerminalBytesBecomeKeyCodes) {
  const std::vector<Case> cases = {
      {"plain text", "aZ 1~", {'a', 'Z', ' ', '1', '~'}},
      {"enter and tab", "\r\t", {13, 9}},
      {"erase character is backspace", "\x7f", {8}},
      {"backspace itself stays", "\b", {8}},
      {"high bytes stay", "\xe4\xe0", {0xe4, 0xe0}},
      {"up", "\x1b[A", {224, 72}},
      {"down", "\x1b[B", {224, 80}},
      {"right", "\x1b[C", {224, 77}},
      {"left", "\x1b[D", {224, 75}},
      {"home csi", "\x1b[H", {224, 71}},
      {"end csi", "\x1b[F", {224, 79}},
      {"home ss3", "\x1bOH", {224, 71}},
      {"end ss3", "\x1bOF", {224, 79}},
      {"application cursor up", "\x1bOA", {224, 72}},
      {"ctrl up drops the modifier", "\x1b[1;5A", {224, 72}},
      {"home tilde", "\x1b[1~", {224, 71}},
      {"insert", "\x1b[2~", {224, 82}},
      {"delete", "\x1b[3~", {224, 83}},
      {"end tilde", "\x1b[4~", {224, 79}},
      {"page up", "\x1b[5~", {224, 73}},
      {"page down", "\x1b[6~", {224, 81}},
      {"shift delete", "\x1b[3;2~", {224, 83}},
      {"rxvt home and end", "\x1b[7~\x1b[8~", {224, 71, 224, 79}},
      {"f1 to f4 ss3", "\x1bOP\x1bOQ\x1bOR\x1bOS", {0, 59, 0, 60, 0, 61, 0, 62}},
      {"f1 to f5 tilde",
       "\x1b[11~\x1b[12~\x1b[13~\x1b[14~\x1b[15~",
       {0, 59, 0, 60, 0, 61, 0, 62, 0, 63}},
      {"f6 to f10 tilde",
       "\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~",
       {0, 64, 0, 65, 0, 66, 0, 67, 0, 68}},
      {"linux console f1 to f5",
       "\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E",
       {0, 59, 0, 60, 0, 61, 0, 62, 0, 63}},
      {"f11 and f12", "\x1b[23~\x1b[24~", {224, 133, 224, 134}},
      {"keys back to back", "x\x1b[Ay\x1b[6~z", {'x', 224, 72, 'y', 224, 81, 'z'}},
      {"lone escape", "\x1b", {27}},
      {"escape then a letter", "\x1bx", {27, 'x'}},
      {"escape escape then a key", "\x1b\x1b[A", {27, 224, 72}},
      {"escape and bracket only", "\x1b[", {27, '['}},
      {"unknown csi final", "\x1b[Z", {27, '[', 'Z'}},
      {"unknown tilde number", "\x1b[99~", {27, '[', '9', '9', '~'}},
      {"private csi", "\x1b[?1A", {27, '[', '?', '1', 'A'}},
      {"modified form needs a one", "\x1b[2;5A", {27, '[', '2', ';', '5', 'A'}},
      {"unknown ss3", "\x1bOx", {27, 'O', 'x'}},
      {"unknown linux console key", "\x1b[[Z", {27, '[', '[', 'Z'}},
      {"control byte breaks a sequence", "\x1b[1\x03", {27, '[', '1', 3}},
      {"erase byte breaks a sequence", "\x1b[\x7f", {27, '[', 8}},
      {"escape inside a sequence starts anew", "\x1b[\x1b[B", {27, '[', 224, 80}},
      {"overlong parameters are bytes",
       "\x1b[11111111111111111A",
       {27,  '[', '1', '1', '1', '1', '1', '1', '1', '1',
        '1', '1', '1', '1', '1', '1', '1', '1', '1', 'A'}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Decode(TerminalDecoder(), c.Bytes), c.Want) << c.Name;
  }
}

TEST(KeyDecoder, PipedBytesStayAsTheyAre) {
  KeyDecoder pipe;
  pipe.DecodeSequences = false;
  pipe.EraseByte = -1;
  EXPECT_EQ(Decode(pipe, "\x1b[A\x7f\x1b"), (std::vector<int>{27, '[', 'A', 127, 27}));
  EXPECT_FALSE(platform::NeedsMoreBytes(pipe));
}

TEST(KeyDecoder, TerminalWithoutEraseCharacterKeepsDelete) {
  KeyDecoder d = TerminalDecoder();
  d.EraseByte = -1;
  EXPECT_EQ(Decode(d, "\x7f"), std::vector<int>{127});
}

TEST(KeyDecoder, HoldsBackASequenceUntilItIsComplete) {
  KeyDecoder d = TerminalDecoder();
  for (unsigned char c : std::string("\x1b[2")) {
    platform::FeedByte(d, c);
    EXPECT_TRUE(platform::NeedsMoreBytes(d));
    EXPECT_TRUE(Drain(d).empty());
  }
  platform::FeedByte(d, '~');
  EXPECT_FALSE(platform::NeedsMoreBytes(d));
  DecodedKey first, second;
  ASSERT_TRUE(platform::TakeKey(d, first));
  ASSERT_TRUE(platform::TakeKey(d, second));
  EXPECT_EQ(first.Code, 224);
  EXPECT_EQ(second.Code, 82);
  EXPECT_TRUE(first.FromSequence && second.FromSequence);
}

TEST(KeyDecoder, TimeoutDeliversWhatWasHeldBackThenDecodingGoesOn) {
  KeyDecoder d = TerminalDecoder();
  platform::FeedByte(d, 27);
  platform::FeedByte(d, 'O');
  platform::FeedTimeout(d);
  DecodedKey k;
  ASSERT_TRUE(platform::TakeKey(d, k));
  EXPECT_EQ(k.Code, 27);
  EXPECT_FALSE(k.FromSequence);
  // An Escape pressed alone, then an arrow: the arrow is still recognised.
  for (unsigned char c : std::string("\x1b[D")) platform::FeedByte(d, c);
  EXPECT_EQ(Drain(d), (std::vector<int>{'O', 224, 75}));
}

TEST(MatchSequence, ReportsTheLengthOfWhatItRecognised) {
  struct MatchCase {
    std::string Bytes;
    platform::SequenceKind Kind;
    size_t Length;
  };
  using K = platform::SequenceKind;
  const std::vector<MatchCase> cases = {
      {"\x1b", K::NeedMore, 0},        {"\x1b[", K::NeedMore, 0},
      {"\x1b[1;", K::NeedMore, 0},     {"\x1b[[", K::NeedMore, 0},
      {"\x1bO", K::NeedMore, 0},       {"\x1b[Aq", K::Key, 3},
      {"\x1b[15~", K::Key, 5},         {"\x1bq", K::NotSequence, 1},
      {"\x1b[1\r", K::NotSequence, 3}, {"\x1bO\x1b", K::NotSequence, 2},
  };
  for (const MatchCase& c : cases) {
    auto m = platform::MatchSequence(reinterpret_cast<const unsigned char*>(c.Bytes.data()),
                                     c.Bytes.size());
    EXPECT_EQ(m.Kind, c.Kind) << testing::PrintToString(c.Bytes);
    if (c.Kind != K::NeedMore) {
      EXPECT_EQ(m.Length, c.Length) << testing::PrintToString(c.Bytes);
    }
  }
}

}  // namespace
