// Every error the compiler reports, with its place: file, line and column of
// the token it is about.
#include <gtest/gtest.h>

#include <string>

#include "compile_support.h"

namespace quorvel::test {
namespace {

// Compiles sources that hold mistakes and checks the exact messages that come back, so wording,
// place and order are all pinned. Most tests pass rows of ErrorCase to RunErrorTable, which
// compiles each source from memory, together with the extra files a row names, and compares the
// whole message list. The last tests need a reader that refuses files, the disk reader or an error
// limit, so they call the compiler or the reader themselves. Lines and columns count from 1, and a
// message about the source as a whole has neither.
struct ErrorCase {
  const char* name;
  // A std::string and not a char pointer, so that a row can build its source with Repeat or hold
  // NUL bytes: the compiled-file row passes a length of 8, since its text would otherwise end at
  // the first zero.
  std::string source;
  // The complete list in the order of reporting, warnings included. An additional message fails
  // the row just as a missing one does.
  std::vector<std::string> messages;
  // Path to content for the files that #include can reach. The default lets rows without includes
  // leave it out.
  std::map<std::string, std::string> files = {};
};

// Compiles each row with default options and expects failure. A row whose source gives only
// warnings does not belong here, because r.ok must be false.
void RunErrorTable(const std::vector<ErrorCase>& cases) {
  for (const ErrorCase& c : cases) {
    // The rows share the same EXPECT lines, so the row's name is what tells which source failed.
    SCOPED_TRACE(c.name);
    const compiler::CompileResult r = CompileText(c.source, {}, c.files);
    EXPECT_FALSE(r.ok);
    // An error leaves no partial file behind: the output is empty even where most of the source
    // compiled.
    EXPECT_TRUE(r.bytes.empty());
    EXPECT_EQ(Messages(r), c.messages);
  }
}

// Appends s n times; an n of zero or less gives an empty string. The nesting rows use it to reach
// a limit exactly.
std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

TEST(CompileErrors, Lexing) {
  RunErrorTable({
      {"unterminated comment",
       "a() { /* x",
       {"unit.bos:1:7: error: unterminated comment",
        "unit.bos:1:5: warning: this '{' is never closed: the end of the input closes it"}},
      {"unterminated string",
       "#include \"abc\na() {}",
       {"unit.bos:1:10: error: missing terminating '\"' character",
        "unit.bos:1:10: error: #include expects \"FILENAME\""}},
      {"a byte that begins no token", "a() { \x01 }", {"unit.bos:1:7: error: stray '\\x01' in program"}},
      {"a Latin-1 byte outside a comment", "a() { \xE9; }", {"unit.bos:1:7: error: stray '\\xE9' in program"}},
  });
}

// A message stands at the token that was found in place of the expected one: in "piece a, 5;" that
// is the 5 in column 10. Names are compared without regard to case, so "static-var s, S;" is a
// redefinition, told at the second name in column 15. The messages without a line concern the
// whole input: a source with no script, and bytes that look like a compiled file. The undefined
// script is told at the name in the call, not at the start-script before it.
TEST(CompileErrors, Declarations) {
  RunErrorTable({
      {"not a declaration", "42;", {"unit.bos:1:1: error: expected a declaration or a script"}},
      {"a piece that is no name", "piece a, 5;", {"unit.bos:1:10: error: expected a piece name"}},
      {"an empty static list", "static-var ;", {"unit.bos:1:12: error: expected a static variable name"}},
      {"a static twice", "static-var s, S;", {"unit.bos:1:15: error: redefinition of static variable 'S'"}},
      {"names without a comma", "piece a b;", {"unit.bos:1:9: error: expected ',' or ';' after a name"}},
      {"a script without arguments", "a { }", {"unit.bos:1:3: error: expected '(' after the script name"}},
      {"arguments not closed", "a(x { }", {"unit.bos:1:5: error: expected ')' after the arguments"}},
      {"no body", "a() x", {"unit.bos:1:5: error: expected '{' to begin the script's body"}},
      {"an argument that is no name", "a(1) {}", {"unit.bos:1:3: error: expected a variable name"}},
      {"a local twice", "a(x) { var X; }", {"unit.bos:1:12: error: redefinition of local variable 'X'"}},
      {"no script", "piece a;", {"unit.bos: error: no script in this source: a COB file holds one at least"}},
      {"an empty source", "", {"unit.bos: error: no script in this source: a COB file holds one at least"}},
      {"a compiled file",
       std::string("\x04\0\0\0\x02\0\0\0", 8),
       {"unit.bos: error: this looks like a compiled COB file, not a BOS source: --compile takes the source, and a "
        "COB file is translated without it"}},
      {"the reading text of a COB file",
       "piece a ;\n#DEFINE SIG 4\nGo()\n{\n}",
       {"unit.bos:2:2: error: invalid preprocessing directive #DEFINE: this looks like the reading text of a COB "
        "file, which does not compile; the structured text (quorvel-cli --structured) does"}},
      {"a call of a script that is not there",
       "a() { start-script b(); }",
       {"unit.bos:1:20: error: call of undefined script 'b'"}},
  });
}

// A missing ';' has two places. With the next token on the same line, the error stands at that
// token: column 15 in "a() { sleep 1 sleep 2; }". With the next token on a later line, it stands
// just behind the last token read: "  sleep 1" ends in column 9, so 2:10 is told. For the nesting
// rows, the script's own brace is not counted: in "a() {{{..." it is column 5, the 256 blocks
// inside reach column 261, and the brace in column 262 is refused. The row of several errors pins
// recovery: after an error the rest of that statement is skipped, and the next statement and the
// next script are still checked.
TEST(CompileErrors, Statements) {
  RunErrorTable({
      {"not a statement", "a() { 5; }", {"unit.bos:1:7: error: expected a statement"}},
      {"a keyword that begins no statement",
       "a() { else; }",
       {"unit.bos:1:7: error: expected a statement, not 'else'"}},
      {"if without '('", "a() { if 1) sleep 1; }", {"unit.bos:1:10: error: expected '(' after 'if'"}},
      {"if without ')'", "a() { if (1 sleep 1; }", {"unit.bos:1:13: error: expected ')' after the condition"}},
      {"a missing semicolon", "a() { sleep 1 sleep 2; }", {"unit.bos:1:15: error: expected ';' after statement"}},
      {"... at a line's end: told there",
       "a() {\n  sleep 1\n  sleep 2; }",
       {"unit.bos:2:10: error: expected ';' after statement"}},
      {"a name that is not defined as a statement",
       "a() { NOHEATCLOUD; }",
       {"unit.bos:1:7: error: 'NOHEATCLOUD' is not defined"}},
      {"an assignment to an unknown name", "a() { x = 1; }", {"unit.bos:1:7: error: use of undeclared variable 'x'"}},
      {"an unknown word", "a() { foo bar; }", {"unit.bos:1:7: error: unknown statement 'foo'"}},
      {"a call of no name", "a() { call-script 5(); }", {"unit.bos:1:19: error: expected a script name"}},
      {"a call without '('", "a() { call-script a; }", {"unit.bos:1:20: error: expected '(' after the script name"}},
      {"a call not closed", "a() { call-script a(1; }", {"unit.bos:1:22: error: expected ')' after the arguments"}},
      {"move without speed or now",
       "piece p; a() { move p to x-axis 1; }",
       {"unit.bos:1:34: error: expected 'speed' or 'now'"}},
      {"an unknown piece", "piece p; a() { show q; }", {"unit.bos:1:21: error: unknown piece 'q'"}},
      {"a number for a piece", "piece p; a() { show 1; }", {"unit.bos:1:21: error: expected a piece name"}},
      {"no axis",
       "piece p; a() { turn p to w-axis <1> now; }",
       {"unit.bos:1:26: error: expected x-axis, y-axis or z-axis"}},
      {"a missing keyword", "piece p; a() { turn p x-axis <1> now; }", {"unit.bos:1:23: error: expected 'to'"}},
      {"a sound named without quotes",
       "a() { play-sound(boom, 1); }",
       {"unit.bos:1:18: error: expected a sound name in quotes"}},
      {"play-sound without its value",
       "a() { play-sound(\"boom\"); }",
       {"unit.bos:1:24: error: expected ',' after the sound name"}},
      {"statements nested too deeply",
       "a() " + Repeat("{", 300) + Repeat("}", 300),
       {"unit.bos:1:262: error: statements nested too deeply"}},
      // 256 nested ifs compile (the round trip's tests take them); the 257th
      // body is one too deep, braced or not.
      {"ifs nested one past the limit",
       "static-var s; a() " + Repeat("{ if (s) ", 257) + "s = 1; " + Repeat("}", 257),
       {"unit.bos:1:2332: error: statements nested too deeply"}},
      {"an unbraced body one past the limit",
       "static-var s; a() {" + Repeat("if (s) ", 257) + "s = 1; }",
       {"unit.bos:1:1819: error: statements nested too deeply"}},
      {"several errors in one run, one per statement",
       "static-var s; a() { s = ; sleep 1 sleep; show; }\nb() { q = 1; }",
       {"unit.bos:1:25: error: expected an expression", "unit.bos:1:35: error: expected ';' after statement",
        "unit.bos:1:46: error: expected a piece name", "unit.bos:2:7: error: use of undeclared variable 'q'"}},
  });
}

// Signed 32-bit limits decide the range rows. 2147483648 is 2^31, one more than the largest value,
// while -2147483648 fits; negating that again gives 2^31 and is refused. Errors about a number in
// brackets stand at the number in column 26, not at the bracket before it. Too many arguments of
// get are told at the opening parenthesis: in "get 5(" the value starts in column 25, so the
// parenthesis is column 30.
TEST(CompileErrors, Expressions) {
  // The prefix is 24 characters long, so the expression under test starts in column 25. Changing
  // it shifts the columns of all the rows below. For the nested parentheses, column 281 is 24 +
  // 257: 256 levels are accepted and the 257th is refused.
  const std::string s = "static-var s; a() { s = ";
  RunErrorTable({
      {"a decimal number out of range", s + "2147483648; }", {"unit.bos:1:25: error: constant out of range"}},
      {"a hexadecimal number out of range", s + "0x100000000; }", {"unit.bos:1:25: error: constant out of range"}},
      {"a linear constant out of range", s + "[99999]; }", {"unit.bos:1:26: error: constant out of range"}},
      {"-(-2^31)", s + "-(-2147483648); }", {"unit.bos:1:25: error: constant out of range"}},
      {"parentheses nested too deeply",
       s + Repeat("(", 300) + "1" + Repeat(")", 300) + "; }",
       {"unit.bos:1:281: error: expression nested too deeply"}},
      {"a parenthesis not closed", s + "(1; }", {"unit.bos:1:27: error: expected ')'"}},
      {"no value", s + "; }", {"unit.bos:1:25: error: expected an expression"}},
      {"a keyword for a value", s + "while; }", {"unit.bos:1:25: error: expected an expression, not 'while'"}},
      {"an unknown name", s + "t; }", {"unit.bos:1:25: error: use of undeclared identifier 't'"}},
      {"a number with a point outside brackets, too large",
       s + "2147483648.5; }",
       {"unit.bos:1:25: error: constant out of range"}},
      {"letters in a number", s + "12ab; }", {"unit.bos:1:25: error: invalid number '12ab'"}},
      {"two points", s + "[1.2.3]; }", {"unit.bos:1:26: error: invalid number '1.2.3'"}},
      {"a name in brackets",
       s + "[x]; }",
       {"unit.bos:1:26: error: expected a number in [ ], not the undefined name 'x': #define it, or give -D x=VALUE"}},
      {"[ not closed", s + "[1; }", {"unit.bos:1:27: error: expected ']' after the number"}},
      {"< not closed", s + "<1; }", {"unit.bos:1:27: error: expected '>' after the number"}},
      {"rand without '('", s + "rand 1, 2; }", {"unit.bos:1:30: error: expected '(' after 'rand'"}},
      {"rand without ','", s + "rand(1 2); }", {"unit.bos:1:32: error: expected ',' between the bounds of rand"}},
      {"rand not closed", s + "rand(1, 2; }", {"unit.bos:1:34: error: expected ')' after the bounds of rand"}},
      {"get not closed", s + "get 5(1, 2; }", {"unit.bos:1:35: error: expected ')' after the arguments of get"}},
      {"get of five arguments", s + "get 5(1, 2, 3, 4, 5); }", {"unit.bos:1:30: error: get takes at most 4 arguments"}},
  });
}

// Errors about a directive as a whole stand at its name, column 2 behind the '#', but an #if that
// is never closed is told at the '#' itself, column 1. Conditionals must balance within each file:
// the #endif in end.h does not close the #if of unit.bos, so both files get an error. In the deep
// #if expression, "#if " takes 4 columns and column 69 is the 65th parenthesis, so 64 are
// accepted. Many of these sources hold no script, yet the message about that is not expected
// beside the preprocessor's own error.
TEST(CompileErrors, Preprocessing) {
  RunErrorTable({
      {"#if without an expression", "#if\n#endif", {"unit.bos:1:2: error: #if with no expression"}},
      {"two numbers", "#if 1 2\n#endif", {"unit.bos:1:7: error: missing binary operator before '2'"}},
      {"an operator #if does not know",
       "#if 1 = 1\n#endif",
       {"unit.bos:1:7: error: token '=' is not valid in #if expressions"}},
      {"a division by zero", "#if 1 / 0\n#endif", {"unit.bos:1:7: error: division by zero in #if"}},
      {"too deep",
       "#if " + Repeat("(", 100) + "1" + Repeat(")", 100) + "\n#endif",
       {"unit.bos:1:69: error: #if expression nested too deeply"}},
      {"an operator at the end", "#if 1 +\n#endif", {"unit.bos:1:7: error: #if expression ends too early"}},
      {"a parenthesis not closed", "#if (1\n#endif", {"unit.bos:1:6: error: missing ')' in #if expression"}},
      {"a number with a point", "#if 1.5\n#endif", {"unit.bos:1:5: error: invalid integer '1.5' in #if"}},
      {"defined of no name",
       "#if defined(5)\n#endif",
       {"unit.bos:1:5: error: operator 'defined' requires an identifier"}},
      {"defined not closed", "#if defined(X\n#endif", {"unit.bos:1:13: error: missing ')' after 'defined'"}},
      {"#ifdef of no name", "#ifdef\n#endif", {"unit.bos:1:2: error: no macro name given in #ifdef directive"}},
      {"an #if never closed", "#ifdef X\na() {}", {"unit.bos:1:1: error: unterminated conditional directive"}},
      {"an #if closed in another file",
       "#if 1\n#include \"end.h\"\n",
       {"end.h:1:2: error: #endif without #if", "unit.bos:1:1: error: unterminated conditional directive"},
       {{"end.h", "#endif"}}},
      {"#elif alone", "#elif 1", {"unit.bos:1:2: error: #elif without #if"}},
      {"#else twice", "#if 1\n#else\n#else\n#endif", {"unit.bos:3:2: error: #else after #else"}},
      {"#elif after #else", "#if 1\n#else\n#elif 1\n#endif", {"unit.bos:3:2: error: #elif after #else"}},
      {"#endif alone", "#endif", {"unit.bos:1:2: error: #endif without #if"}},
      {"#if nested too deeply",
       Repeat("#if 1\n", 257) + Repeat("#endif\n", 257),
       {"unit.bos:257:2: error: #if nested too deeply"}},
      {"#undef of no name", "#undef 5", {"unit.bos:1:2: error: no macro name given in #undef directive"}},
      {"#error", "#error stop here", {"unit.bos:1:2: error: #error stop here"}},
      {"an unknown directive", "#pragmatic", {"unit.bos:1:2: error: invalid preprocessing directive #pragmatic"}},
      {"a macro of no name", "#define 5 x", {"unit.bos:1:9: error: macro names must be identifiers"}},
      {"a parameter of no name", "#define F(1) x", {"unit.bos:1:11: error: expected parameter name in macro"}},
      {"parameters without a comma",
       "#define F(a b) x",
       {"unit.bos:1:13: error: expected ',' or ')' in macro parameters"}},
      {"arguments never closed",
       "#define F(x) x\nF(1",
       {"unit.bos:2:1: error: unterminated argument list invoking macro 'F'"}},
      {"too few arguments",
       "#define F(x, y) x\nstatic-var s; a() { s = F(1) + 1; }",
       {"unit.bos:2:25: error: macro 'F' takes 2 arguments, not 1"}},
      {"a macro that doubles at each level",
       [] {
         // A0 is one token and each further macro names the one before it twice, so A1 gives 2
         // tokens, A2 gives 4 and A39 would give 2^39, about 550 billion. The source stays small
         // while its expansion could never be finished, which only a limit on the expansion can
         // stop.
         std::string text = "#define A0 s\n";
         for (int i = 1; i < 40; ++i)
           text += "#define A" + std::to_string(i) + " A" + std::to_string(i - 1) + " A" + std::to_string(i - 1) + "\n";
         // Tokens from a macro take the place of its use, so both errors say 41:25. The parser
         // meets "s = s s" and misses the ';' first; the expansion reaches its limit later, while
         // the rest of the statement is being skipped.
         return text + "static-var s; a() { s = A39; }";
       }(),
       {"unit.bos:41:25: error: expected ';' after statement", "unit.bos:41:25: error: macro expansion too large"}},
  });
}

TEST(CompileErrors, Includes) {
  RunErrorTable({
      {"#include of no name", "#include abc", {"unit.bos:1:10: error: #include expects \"FILENAME\""}},
      {"a missing file",
       "#include \"missing.h\"",
       {"unit.bos:1:10: error: cannot find include file 'missing.h' in '.'; add -I DIR for the folder that holds it"}},
      {"a folder",
       "#include \"folder\"",
       {"unit.bos:1:10: error: include file 'folder' is a folder"},
       {{"folder/x.h", ""}}},
      {"a file that includes itself",
       "#include \"unit.bos\"",
       {"unit.bos:1:2: error: #include nested too deeply: a cycle, 'unit.bos' includes 'unit.bos'"}},
      {"two files that include each other twice",
       "#include \"a.h\"",
       {"a.h:1:2: error: #include nested too deeply: a cycle, 'a.h' includes 'b.h', which includes 'a.h'"},
       {{"a.h", "#include \"b.h\"\n#include \"b.h\""}, {"b.h", "#include \"a.h\"\n#include \"a.h\""}}},
      {"thousands of includes",
       Repeat("#include \"empty.h\"\n", 4097),
       {"unit.bos:4097:2: error: too many #include directives"},
       {{"empty.h", ""}}},
  });
}

// A reader whose files cannot be read as they are.
class RefusingReader : public compiler::MemoryFileReader {
 public:
  // Answers for four fixed paths with a status and no content, so a file over the size limit or
  // without read permission needs neither a real large file nor a change of rights on disk. Other
  // paths go to the base class and behave as in memory.
  compiler::FileContent Read(const std::string& path) override {
    compiler::FileContent c;
    // Each refusal has two names: the .h one is reached through #include, the .bos one as the main
    // file, and the two give different messages.
    if (path == "huge.h" || path == "huge.bos") {
      c.status = compiler::FileContent::Status::TooLarge;
    } else if (path == "locked.h" || path == "locked.bos") {
      c.status = compiler::FileContent::Status::Unreadable;
      // This text is passed on to the user: it ends up behind the colon in "cannot read include
      // file 'locked.h': Permission denied".
      c.reason = "Permission denied";
    } else {
      // Keeps the base class's answers for files that exist, are missing or are folders, which the
      // cases below also count on.
      return MemoryFileReader::Read(path);
    }
    return c;
  }
};

// The same failures told in two ways. For an include the message has the line and column of the
// name, and for the main file it has only the path, as there is no token to point at. The first
// case also shows that a file that cannot be read does not stop the run: the second #include is
// still tried and told.
TEST(CompileErrors, FilesThatCannotBeRead) {
  RefusingReader reader;
  reader.Add("unit.bos", "#include \"huge.h\"\n#include \"locked.h\"\n");
  // Only there to make "folder" a folder; the content is not read.
  reader.Add("folder/x.h", "");
  const struct {
    const char* path;
    std::vector<std::string> messages;
  } cases[] = {
      {"unit.bos",
       {"unit.bos:1:10: error: include file 'huge.h' is larger than 64 MB",
        "unit.bos:2:10: error: cannot read include file 'locked.h': Permission denied"}},
      {"missing.bos", {"missing.bos: error: no such file"}},
      {"folder", {"folder: error: is a folder, not a file"}},
      {"huge.bos", {"huge.bos: error: file larger than 64 MB"}},
      {"locked.bos", {"locked.bos: error: cannot read the file: Permission denied"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    // Calls CompileBos with this test's reader, which CompileText has no parameter for.
    const compiler::CompileResult r = compiler::CompileBos(c.path, reader);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(Messages(r), c.messages);
  }
}

TEST(CompileErrors, IncludesThatAreNoRegularFile) {
  // A FIFO would wait for a writer and a device never end: both are refused unread.
  compiler::DiskFileReader disk;
  // /dev/null would read as an empty file, so it shows that the kind of the file decides and not
  // its size. These paths exist on Unix-like systems only.
  for (const char* path : {"/dev/zero", "/dev/null"}) {
    SCOPED_TRACE(path);
    const compiler::FileContent c = disk.Read(path);
    EXPECT_EQ(c.status, compiler::FileContent::Status::Unreadable);
    // The reason is the part that a message about an unreadable file repeats to the user, so its
    // wording counts.
    EXPECT_EQ(c.reason, "not a regular file");
  }
}

// Five bad statements stand three columns apart, at 7, 10, 13, 16 and 19. With a limit of 3 the
// list ends after column 13, and no closing message says that the limit was reached.
TEST(CompileErrors, StopAfterTheLimit) {
  compiler::CompileOptions options;
  options.maxErrors = 3;
  const compiler::CompileResult r = CompileText("a() { x; x; x; x; x; }", options);
  EXPECT_EQ(Messages(r), (std::vector<std::string>{"unit.bos:1:7: error: 'x' is not defined",
                                                   "unit.bos:1:10: error: 'x' is not defined",
                                                   "unit.bos:1:13: error: 'x' is not defined"}));
}

}  // namespace
}  // namespace quorvel::test
