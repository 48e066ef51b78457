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
      {"escape escape then a key", "\x1b\x1b[A", {27, 224, 72}},
      {"escape then enter", "\x1b\r", {27, 13}},
      {"escape then erase", "\x1b\x7f", {27, 8}},
      {"escape then a high byte", "\x1b\xc3", {27, 0xc3}},
      {"overlong parameters are one key",
       "\x1b[11111111111111111A"
       "b",
       {0, 255, 'b'}},
      {"overlong key then a control byte", "\x1b[11111111111111111\r", {0, 255, 13}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Decode(TerminalDecoder(), c.Bytes), c.Want) << c.Name;
  }
}

// Every complete sequence that names no key, and Escape with a printable
// character (Alt and a key), is one key without a character: lead 0, scan code
// 255. None of its bytes may reach the line as characters or as a lone Escape.
TEST(KeyDecoder, UnknownSequencesAreOneKeyWithoutACharacter) {
  const std::vector<Case> cases = {
      {"shift-tab", "\x1b[Z", {0, 255}},
      {"keypad 5 csi", "\x1b[E", {0, 255}},
      {"keypad 5 ss3", "\x1bOE", {0, 255}},
      {"shift-f1", "\x1b[1;2P", {0, 255}},
      {"menu", "\x1b[29~", {0, 255}},
      {"f13", "\x1b[25~", {0, 255}},
      {"rxvt shift-up", "\x1b[a", {0, 255}},
      {"rxvt ctrl-left", "\x1bOd", {0, 255}},
      {"modify other keys", "\x1b[27;5;105~", {0, 255}},
      {"unknown tilde number", "\x1b[99~", {0, 255}},
      {"private csi", "\x1b[?1A", {0, 255}},
      {"intermediate byte", "\x1b[1 q", {0, 255}},
      {"modified form needs a one", "\x1b[2;5A", {0, 255}},
      {"ss3 with a modifier", "\x1bO2P", {0, 255}},
      {"unknown linux console key", "\x1b[[Z", {0, 255}},
      {"alt and a letter", "\x1bx", {0, 255}},
      {"alt and a digit",
       "\x1b"
       "5",
       {0, 255}},
      {"alt-o and alt-[ alone", "\x1bO\x1b[", {0, 255, 0, 255}},
      {"typed right after", "\x1b[Zy", {0, 255, 'y'}},
      {"one after the other", "\x1b[Z\x1b[Z", {0, 255, 0, 255}},
      // A byte that cannot belong to a sequence ends it: one key for the bytes
      // before it, then the byte as itself.
      {"control byte ends a sequence", "\x1b[1\x03", {0, 255, 3}},
      {"erase byte ends a sequence", "\x1b[\x7f", {0, 255, 8}},
      {"escape inside a sequence starts anew", "\x1b[\x1b[B", {0, 255, 224, 80}},
      {"ss3 then a control byte", "\x1bO\r", {0, 255, 13}},
      {"linux console start then a control byte", "\x1b[[\t", {0, 255, 9}},
      // The start of a sequence that is never finished (the timeout ends it).
      {"unfinished csi", "\x1b[1;", {0, 255}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Decode(TerminalDecoder(), c.Bytes), c.Want) << c.Name;
  }
}

// The keypad in application mode sends ESC O forms for keys that have a
// character; they arrive as those characters, keypad Enter as Enter.
TEST(KeyDecoder, ApplicationKeypadGivesItsCharacters) {
  const std::vector<Case> cases = {
      {"enter", "\x1bOM", {13}},
      {"operators", "\x1bOk\x1bOm\x1bOj\x1bOo", {'+', '-', '*', '/'}},
      {"point, comma and equals", "\x1bOn\x1bOl\x1bOX", {'.', ',', '='}},
      {"digits",
       "\x1bOp\x1bOq\x1bOr\x1bOs\x1bOt\x1bOu\x1bOv\x1bOw\x1bOx\x1bOy",
       {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'}},
  };
  for (const Case& c : cases) {
    KeyDecoder d = TerminalDecoder();
    for (unsigned char b : c.Bytes) platform::FeedByte(d, b);
    DecodedKey k;
    std::vector<int> codes;
    while (platform::TakeKey(d, k)) {
      EXPECT_FALSE(k.FromSequence) << c.Name;
      codes.push_back(k.Code);
    }
    EXPECT_EQ(codes, c.Want) << c.Name;
  }
}

// On a terminal a NUL byte is Ctrl-@, one key of two codes, and the
// terminal's kill and word-erase characters become Ctrl-U and Ctrl-W.
TEST(KeyDecoder, ControlBytesOfATerminal) {
  KeyDecoder d = TerminalDecoder();
  d.KillByte = 0x18;
  d.WordEraseByte = 0x02;
  EXPECT_EQ(Decode(d, std::string("\0y\x18\x02\x15\x17\x1a", 7)),
            (std::vector<int>{0, 3, 'y', 21, 23, 21, 23, 26}));
  for (unsigned char b : std::string("\0\xe0", 2)) platform::FeedByte(d, b);
  DecodedKey lead, scan, high;
  ASSERT_TRUE(platform::TakeKey(d, lead));
  ASSERT_TRUE(platform::TakeKey(d, scan));
  ASSERT_TRUE(platform::TakeKey(d, high));
  EXPECT_TRUE(lead.Lead);
  EXPECT_FALSE(scan.Lead);
  EXPECT_FALSE(high.Lead || high.FromSequence) << "byte 224 is a character on a terminal";
}

// The rest of an overlong sequence still belongs to it, but only while it
// keeps coming: after a pause the next bytes are keys again.
TEST(KeyDecoder, SkipsTheRestOfAnOverlongSequenceUntilAPause) {
  KeyDecoder d = TerminalDecoder();
  for (unsigned char b : std::string("\x1b[") + std::string(20, '1')) platform::FeedByte(d, b);
  EXPECT_TRUE(platform::NeedsMoreBytes(d));
  platform::FeedTimeout(d);
  for (unsigned char b : std::string("12")) platform::FeedByte(d, b);
  EXPECT_EQ(Drain(d), (std::vector<int>{0, 255, '1', '2'}));
}

TEST(KeyDecoder, PipedBytesStayAsTheyAre) {
  KeyDecoder pipe;
  pipe.DecodeSequences = false;
  pipe.EraseByte = -1;
  EXPECT_EQ(Decode(pipe, std::string("\x1b[A\x7f\x1b\x1bx\0H", 9)),
            (std::vector<int>{27, '[', 'A', 127, 27, 27, 'x', 0, 'H'}));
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
  // Escape alone is the Escape key.
  platform::FeedByte(d, 27);
  platform::FeedTimeout(d);
  DecodedKey k;
  ASSERT_TRUE(platform::TakeKey(d, k));
  EXPECT_EQ(k.Code, 27);
  EXPECT_FALSE(k.FromSequence);
  // Escape and O that were never finished: Alt-O, one key of two codes.
  platform::FeedByte(d, 27);
  platform::FeedByte(d, 'O');
  platform::FeedTimeout(d);
  ASSERT_TRUE(platform::TakeKey(d, k));
  EXPECT_EQ(k.Code, 0);
  EXPECT_TRUE(k.Lead);
  // An Escape pressed alone, then an arrow: the arrow is still recognised.
  for (unsigned char c : std::string("\x1b[D")) platform::FeedByte(d, c);
  EXPECT_EQ(Drain(d), (std::vector<int>{255, 224, 75}));
}

TEST(MatchSequence, ReportsTheLengthOfWhatItRecognised) {
  struct MatchCase {
    std::string Bytes;
    platform::SequenceKind Kind;
    size_t Length;
  };
  using K = platform::SequenceKind;
  const std::vector<MatchCase> cases = {
      {"\x1b", K::NeedMore, 0},   {"\x1b[", K::NeedMore, 0},     {"\x1b[1;", K::NeedMore, 0},
      {"\x1b[[", K::NeedMore, 0}, {"\x1bO", K::NeedMore, 0},     {"\x1b[Aq", K::Key, 3},
      {"\x1b[15~", K::Key, 5},    {"\x1bq", K::Key, 2},          {"\x1b[1\r", K::Key, 3},
      {"\x1bO\x1b", K::Key, 2},   {"\x1b\r", K::NotSequence, 1}, {"\x1bOMx", K::Character, 3},
      {"\x1b[Zq", K::Key, 3},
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
