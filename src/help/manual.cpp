// The users manual: twenty pages for whoever writes the news data files and
// sets up the login script. The prose is word-wrapped here so that every
// paragraph and directive entry keeps its layout on an 80-column screen; the
// option pages are the option help texts themselves.
#include "help/manual.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/format.h"
#include "help/help.h"
#include "help/screen_pages.h"
#include "platform/break_shared.h"
#include "platform/console.h"
#include "present/line_input.h"
#include "present/presentation.h"
#include "settings/options.h"
#include "settings/run_settings.h"

namespace help {

namespace {

// Wrapped lines end at or before this column.
constexpr size_t kLineWidth = 72;
// Directive names stand in a column this wide, followed by kDirectiveDash.
constexpr int kDirectiveColumn = 10;
// Five characters, which after the ten of kDirectiveColumn make up the 15 blanks of
// kDirectiveIndent; a change to one of the three needs a change to another, or continuation lines
// no longer stand under the description.
constexpr std::string_view kDirectiveDash = "-    ";
constexpr std::string_view kDirectiveIndent = "               ";  // 15 blanks
// As wide as "Notes:  ", the lead of the first note, so that all the notes share one left edge.
constexpr std::string_view kNoteIndent = "        ";              // 8 blanks

// `text` word-wrapped: the first line begins with `first`, the later ones
// with `rest`. Runs of blanks inside a line are kept (two blanks end a
// sentence); the blanks at a line break are dropped.
std::vector<std::string> Wrapped(std::string_view first, std::string_view rest,
                                 std::string_view text) {
  std::vector<std::string> lines;
  std::string line(first);
  // Tells a line that holds only its prefix from one that already has a word. The first word goes
  // straight after the prefix, whatever blanks stood before it in the text.
  bool lineHasWord = false;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t wordStart = text.find_first_not_of(' ', pos);
    // Only blanks are left, so they are dropped rather than added to the last line.
    if (wordStart == std::string_view::npos) break;
    // At this point `pos` is the end of the previous word, so the gap is the exact number of
    // blanks between the two words, such as 2 after a sentence.
    size_t gap = wordStart - pos;
    size_t wordEnd = text.find(' ', wordStart);
    if (wordEnd == std::string_view::npos) wordEnd = text.size();
    std::string_view word = text.substr(wordStart, wordEnd - wordStart);
    if (!lineHasWord) {
      // No width check here: a first word too long for the line is kept whole and runs past
      // kLineWidth instead of leaving a line with nothing but its prefix.
      line.append(word);
    } else if (line.size() + gap + word.size() > kLineWidth) {
      // The gap counts towards the width. A line of 68 characters, a gap of 2 and a word of 3
      // would make 73, so the word moves down; a word of 2 makes 72 and stays.
      lines.push_back(line);
      line.assign(rest);
      line.append(word);
    } else {
      line.append(gap, ' ');
      line.append(word);
    }
    lineHasWord = true;
    // Stops in front of the blanks after the word, not behind them, because the next round
    // measures its gap from here.
    pos = wordEnd;
  }
  // Pushed even when the text had no words, so the result has at least one line, which for empty
  // text is `first` alone. WriteDirective relies on this when it calls back().
  lines.push_back(line);
  return lines;
}

void WriteLines(std::FILE* stream, const std::vector<std::string>& lines) {
  // The line is an argument and not the format, so a percent sign in the manual's text or in a
  // program name is printed as it stands.
  for (const std::string& line : lines) std::fprintf(stream, "%s\n", line.c_str());
}

void WriteWrapped(std::FILE* stream, std::string_view first, std::string_view rest,
                  std::string_view text) {
  WriteLines(stream, Wrapped(first, rest, text));
}

void WriteParagraph(std::FILE* stream, std::string_view text) {
  WriteWrapped(stream, "", "", text);
}

// One directive entry: the name in its column, the dash, the description from
// column 16, continuation lines indented to the description.
void WriteDirective(std::FILE* stream, const char* name, std::string_view description) {
  // Pads the name with blanks on the right: "#ID" gets seven of them. A name longer than the
  // column is not cut but pushes the dash and the first line of the description to the right, so
  // names should stay below ten characters.
  std::string lead = base::Format("%-*s", kDirectiveColumn, name);
  lead.append(kDirectiveDash);
  WriteWrapped(stream, lead, kDirectiveIndent, description);
}

// A directive entry that ends with an example, which is kept whole: after
// the description's last sentence when it fits there, else on a line of its own.
void WriteDirective(std::FILE* stream, const char* name, std::string_view description,
                    std::string_view example) {
  std::string lead = base::Format("%-*s", kDirectiveColumn, name);
  lead.append(kDirectiveDash);
  // Wrapped is called directly, not through WriteWrapped, because the length of the last line
  // decides where the example goes and that line may still grow.
  std::vector<std::string> lines = Wrapped(lead, kDirectiveIndent, description);
  const std::string shown = "Example: " + std::string(example);
  // The 2 stands for the blanks put between description and example. For #TITLE the last line has
  // 51 characters and the example 15, so 51 + 2 + 15 = 68 fits. For #EXPIRES it is 58 + 2 + 28 =
  // 88, so the example gets its own line.
  if (lines.back().size() + 2 + shown.size() <= kLineWidth) {
    lines.back().append("  ").append(shown);
  } else {
    // This line is not wrapped or measured, so an example of more than 57 characters would pass
    // kLineWidth.
    lines.push_back(std::string(kDirectiveIndent) + shown);
  }
  WriteLines(stream, lines);
}

void WriteHeading(std::FILE* stream, const char* heading) {
  std::fprintf(stream, "\n%s\n\n", heading);
}

void PageOverview(std::FILE* stream, const settings::RunSettings& /*run*/) {
  // Written directly because Wrapped would drop the blanks that centre the title, and it breaks
  // only at blanks, taking a line end for part of a word.
  std::fputs("                      AVISTOR Users Manual\n\nOVERVIEW:\n\n", stream);
  WriteParagraph(stream,
                 "AVISTOR delivers messages to network users when they log into the "
                 "system.  Users who are shown the same messages again and again soon "
                 "learn to ignore them, and then they miss the new ones as well.  AVISTOR "
                 "therefore shows each message only a limited number of times, usually "
                 "just once, so that a message that does appear is one worth reading.  "
                 "For very important messages the risk of being ignored is reduced even "
                 "further by requiring an acknowledgement: the user has to stop and think "
                 "about what is on the screen before going on.  AVISTOR offers both safeguards.  "
                 "The price is that the news data files carry commands which tell the "
                 "program how to treat each message.");
}

void PageNotes(std::FILE* stream, const settings::RunSettings& /*run*/) {
  // The numbers are part of the texts, so a note added or moved in the middle means renumbering
  // those after it.
  static constexpr std::string_view kNotes[] = {
      "1) For messages that need no acknowledgement, the system enforces a 2 second "
      "waiting period between the display of a message and the moment the user can "
      "press a key to go on.",
      "2) A batch file called 'NEWS' in the users' path that runs AVISTOR with the "
      "'/B' option lets users review old messages whenever they like.",
      "3) Cleaning out the news file regularly is recommended, though it is not "
      "necessary.",
      "4) News items are identified by the combination of the ID assigned in the news "
      "file and a CRC generated from the text of the item.  Changing either of them "
      "in any way makes the message appear again.",
      "5) There is a faint chance that two news items produce the same CRC.  In that "
      "case use the #ID directive to force a unique overall ID.  This is the only "
      "case where #ID is required.",
  };
  std::fputs("\n", stream);
  // Decides two things in the loop: whether an empty line goes before the note, and whether the
  // note starts with the "Notes:" lead or with plain blanks.
  bool firstNote = true;
  for (std::string_view note : kNotes) {
    if (!firstNote) std::fputs("\n", stream);
    WriteWrapped(stream, firstNote ? "Notes:  " : kNoteIndent, kNoteIndent, note);
    firstNote = false;
  }
}

void PageFileCommands(std::FILE* stream, const settings::RunSettings& /*run*/) {
  WriteHeading(stream, "FILE COMMANDS:");
  WriteParagraph(stream,
                 "The news data files are created with any standard ASCII text editor.  "
                 "Directives embedded in a file tell AVISTOR how to break it into separate "
                 "messages and how to treat each message.  Every directive begins with the "
                 "pound character ('#') in the first column of a line, so a line of message "
                 "text must never have a pound character in its first column.  The "
                 "following commands are supported:");
}

void PageIdDirectives(std::FILE* stream, const settings::RunSettings& /*run*/) {
  std::fputs("\n", stream);
  WriteDirective(stream, "##", "A comment line; all text after it is ignored.");
  // WriteDirective ends with the last line of its entry and adds no space, so the page puts the
  // empty lines between entries itself.
  std::fputs("\n", stream);
  // The range given here is the one ReadShortArgument in newsfile/builder.cpp accepts; a line
  // outside it is reported in the error log and leaves the ID as it was.
  WriteDirective(stream, "#ID",
                 "Gives the ID of the message that follows.  All text between a #ID and "
                 "the next #ID, #START or #END, or the end of the file, belongs to the "
                 "current message.  An ID below zero makes the message repeat every time "
                 "the program is run.  The ID must be a number from -32768 to 32767; "
                 "without an ID, zero is assumed and the CRC alone serves as the ID.");
  std::fputs("\n", stream);
  // The builder stores a CRC of zero for such an item, unless the item also has a #RECUR line:
  // then the CRC covers the date alone.
  WriteDirective(stream, "#NOCRC", "Turns off the use of a CRC as part of the message ID.");
  std::fputs("\n", stream);
  WriteDirective(stream, "#COUNT",
                 "Sets the number of times the message is presented to the user; it is "
                 "followed by a number from 1 to 32767.  Use it sparingly, since getting "
                 "rid of repeated messages is a prime reason for using this program.");
}

void PageBoundaryDirectives(std::FILE* stream, const settings::RunSettings& /*run*/) {
  WriteDirective(stream, "#START",
                 "Marks the start of a message.  #START, #END or #ID must be used to "
                 "separate messages.");
  std::fputs("\n", stream);
  WriteDirective(stream, "#END", "Marks the end of a message.");
  std::fputs("\n", stream);
  // The builder puts the argument in upper case and searches it for NO or FALSE, so "no" works as
  // well. Any other argument, or none, leaves the acknowledgement on, and the directive has an
  // effect only when run.AcknowledgeRequired is 1.
  WriteDirective(stream, "#ACK",
                 "Activates the positive acknowledgement of a message: the user must "
                 "type one of the accepted responses before going on.  Without a "
                 "#RESPONSE the default system response list applies.  On its own the "
                 "directive requires acknowledgement; it can also be followed by the "
                 "value 'YES' or 'NO', and 'NO' turns the acknowledgement off.");
}

void PageDialogueDirectives(std::FILE* stream, const settings::RunSettings& /*run*/) {
  WriteDirective(stream, "#PROMPT",
                 "Sets the prompt shown at the end of a message that requires "
                 "acknowledgement, in addition to the list of accepted responses.  The "
                 "rest of the directive's line is the new prompt.");
  std::fputs("\n", stream);
  WriteDirective(stream, "#RESPONSE",
                 "Sets the responses accepted for the current message, all on one line "
                 "and separated by commas.  A response may contain spaces, but it should "
                 "not begin or end with one, since the user would not see them.  The "
                 "comma cannot be part of a response.  As a safety feature the universal "
                 "response (KELPO, unless the /K option changes it) is always accepted "
                 "as well.");
}

void PageExample(std::FILE* stream, const settings::RunSettings& /*run*/) {
  // One block with its own line ends, since the example must appear line for line as it would in a
  // data file; wrapping would not keep the pound characters in the first column.
  std::fputs(
      "\n"
      "An example of a AVISTOR data file is:\n"
      "-------------------------------------------------------\n"
      "#START\n"
      "#COUNT 2\n"
      "#PROMPT Isn't this new program great\n"
      "#RESPONSE Yes it is,The best,Nothing like it,Yes,No,Maybe\n"
      "#ACK Yes\n"
      "The message that you are seeing is being presented by the AVISTOR\n"
      "program.  It will only appear one more time before being marked as\n"
      "read by the system, whereupon you will never see it again.  This\n"
      "message will remain on your screen forever unless type one of the\n"
      "responses shown at the bottom of the screen.  Have a nice day.\n"
      "#END\n"
      "--------------------------------------------------------\n",
      stream);
}

void PageUserData(std::FILE* stream, const settings::RunSettings& /*run*/) {
  WriteHeading(stream, "USER DATA DIRECTORY:");
  WriteParagraph(stream,
                 "AVISTOR keeps a data file for every user, named after the user ID with "
                 "the extension '.nws', in the current directory unless the /D option "
                 "names another.  The "
                 "file lists, among other things, the messages that the user has read.  "
                 "Each message is identified by its message ID, so never re-use an ID "
                 "unless all of the users' data files are deleted: users who have read "
                 "the earlier message with that ID would miss the new one.");
  std::fputs("\n", stream);
  WriteParagraph(stream,
                 "To have all messages ignored for a user, place the value '-1' as the "
                 "first number on the first line of that user's data file.  This is meant "
                 "for workstations that log in automatically and must not be held up "
                 "waiting for someone to read the news.");
}

void PageErrorLog(std::FILE* stream, const settings::RunSettings& run) {
  WriteHeading(stream, "ERROR LOG DIRECTORY:");
  // The program name is filled in before wrapping, so its real length counts when the lines are
  // broken.
  WriteParagraph(stream,
                 base::Format("AVISTOR writes any error output to the log file '%s.log' in "
                              "the current directory unless the /L option names another, "
                              "or to the screen if that file is not available.  Look at the log "
                              "periodically for problems.",
                              run.ProgramName.c_str()));
}

void PageCommandLine(std::FILE* stream, const settings::RunSettings& run) {
  WriteHeading(stream, "COMMAND LINE OPTIONS:");
  // Three lines, so that the page with its usage text still fits a 25-row
  // screen above its page break.
  WriteParagraph(stream,
                 "AVISTOR is typically run from the login script of the server that users "
                 "log into, and needs one or more command line options to run properly.  "
                 "The following is a description of the command line and its options:");
  std::fputs("\n", stream);
  // The same text as the usage screen, taken from its one source, so that the manual cannot differ
  // from it.
  PrintHelpPart(stream, kUsagePart, run);
}

// The directives that began as the manual's list of possible enhancements,
// under the page's old headings, each with its syntax and an example.
void PageEnhancements(std::FILE* stream, const settings::RunSettings& /*run*/) {
  WriteHeading(stream, "POSSIBLE ENHANCEMENTS:");
  // A plain fputs instead of WriteHeading, which has just left an empty line and would add a
  // second one.
  std::fputs("FILE COMMANDS:\n\n", stream);
  WriteDirective(stream, "#EXPIRES",
                 "Followed by a date, month/day/year or YYYY-MM-DD; the message is no "
                 "longer shown after that date.",
                 "#EXPIRES 2027-06-30");
  std::fputs("\n", stream);
  // Each day counts as a new message because the builder runs that day's date through the CRC
  // after the text.
  WriteDirective(stream, "#RECUR",
                 "Followed by the days on which the message is shown, each day as a "
                 "new message: FRI, MON,WED,FRI, LAST FRI, 2ND TUE (1ST to 4TH), "
                 "DAY 15, DAY LAST.",
                 "#RECUR LAST FRI");
  std::fputs("\n", stream);
  // The exclusion wins because IsFor in newsfile/audience.cpp checks the excluded names before the
  // included ones.
  WriteDirective(stream, "#EXCLUDE",
                 "Followed by users and @groups: the message is not shown to them, "
                 "even if they are included.",
                 "#EXCLUDE guest, @students");
  std::fputs("\n", stream);
  WriteDirective(stream, "#INCLUDE",
                 "Followed by users and @groups: the message is shown only to them.",
                 "#INCLUDE alice, bob, @staff");
  std::fputs("\n", stream);
  // For a title the builder drops #COUNT, #ACK, #PROMPT and #RESPONSE, wherever they stand among
  // the item's lines.
  WriteDirective(stream, "#TITLE",
                 "Makes the message the title at the top of the first page, shown only "
                 "when there is other news.",
                 "#TITLE");
  std::fputs("\n", stream);
}

using PageWriter = void (*)(std::FILE*, const settings::RunSettings&);

// The pages before the option pages, which are the help parts of the options
// that the option table marks for the manual, and the pages after them.
constexpr PageWriter kPagesBefore[] = {
    PageOverview,           PageNotes,   PageFileCommands, PageIdDirectives, PageBoundaryDirectives,
    PageDialogueDirectives, PageExample, PageUserData,     PageErrorLog,     PageCommandLine,
};
// An array even for one page, so that a further closing page needs only an entry here.
constexpr PageWriter kPagesAfter[] = {PageEnhancements};

}  // namespace

void PressAnyKey(std::FILE* stream) {
  // Takes three rows: an empty one, the prompt and the row the cursor ends on. kBreakRows in
  // help/screen_pages.h counts them, so the two must change together.
  std::fputs("\nPress any key!\n", stream);
  // The prompt may still be in the stream's buffer, and it has to be visible before the program
  // stops to wait.
  std::fflush(stream);
  // A key without a character arrives as two codes; both are one press.
  present::WaitForKey();
}

void PrintUsersManual(std::FILE* stream, const settings::RunSettings& run) {
  // Compares the stream itself, not what it is connected to: standard output sent to a file still
  // gets the screen treatment with its pauses.
  const bool onScreen = stream == stdout;
  // The whole list is built before anything is written, so that file and screen get the same pages
  // in the same order and the loop below can tell which page is the last.
  std::vector<std::function<void(std::FILE*)>> pages;
  for (PageWriter write : kPagesBefore)
    pages.push_back([write, &run](std::FILE* f) { write(f, run); });
  for (const settings::Option& option : settings::kOptions) {
    if (!option.InManual) continue;
    char letter = option.Letter;
    pages.push_back([letter, &run](std::FILE* f) {
      // The cast keeps the part number from turning negative where char is signed, since part
      // numbers are the plain character codes.
      PrintHelpPart(f, static_cast<unsigned char>(letter), run);
    });
  }
  for (PageWriter write : kPagesAfter)
    pages.push_back([write, &run](std::FILE* f) { write(f, run); });
  if (!onScreen) {
    // The pages follow each other with no pause or separator. The stream is flushed but left open,
    // as closing it is up to the caller.
    for (const auto& page : pages) page(stream);
    std::fflush(stream);
    return;
  }
  // On the screen each page is measured before it is shown, so that a page
  // that does not fit the terminal gets breaks of its own.
  present::ClearScreen(run);
  for (std::size_t i = 0; i < pages.size(); ++i) {
    // The pause comes before each page except the first, so nothing waits after the last one and
    // it stays on the screen.
    if (i > 0) {
      PressAnyKey(stream);
      present::ClearScreen(run);
    }
    // The screen has just been cleared, hence 0 rows in use. On 25 rows a page followed by a break
    // may fill 22, the last page 24. Capturing also means the page function never writes to
    // standard output itself, so a general help part would not pause or offer the manual again
    // from inside it.
    WriteScreenPage(Captured(pages[i]), 0, i + 1 == pages.size(), run);
  }
  std::fflush(stream);
}

void OfferUsersManual(const settings::RunSettings& run) {
  const std::string& program = run.ProgramName;
  std::fputs("Type 'S' to save a copy of the manual to your current\n", stdout);
  std::fprintf(stdout, "     directory (named '%s.MAN'), or any other key to show\n",
               program.c_str());
  std::fputs("     it on screen\n", stdout);
  std::fputs("\nPress A Key! ", stdout);
  std::fflush(stdout);
  // Repeats the prompt written above, so the two texts belong together. It is set just before the
  // read, and ClearBreakRow follows as soon as the key is in.
  platform::SetBreakPrompt("Press A Key! ");
  platform::Console& console = platform::TheConsole();
  int key = console.ReadKeyEcho();
  // A key without a character arrives as two codes; take both as one press.
  if (key != platform::kEndOfInput && console.IsLeadCode(key)) console.ReadKey();
  platform::ClearBreakRow();
  std::fputs("\n", stdout);
  // Every other key leads to the screen, and so does the end of input.
  if (key != 's' && key != 'S') {
    PrintUsersManual(stdout, run);
    return;
  }
  std::string fileName = program + ".MAN";
  // A relative name, so the file lands in the current directory; an existing file of that name is
  // emptied first.
  std::FILE* file = std::fopen(fileName.c_str(), "w");
  if (file == nullptr) {
    std::fprintf(stdout, "Error opening file '%s' to write out the manual\n", fileName.c_str());
    PrintUsersManual(stdout, run);
    return;
  }
  // This stream is not standard output, so the pages are written without pauses or screen clears.
  PrintUsersManual(file, run);
  std::fclose(file);
}

}  // namespace help
