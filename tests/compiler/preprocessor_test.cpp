// The preprocessor: what token stream a source gives, with the files it
// includes, and the places of the tokens that come from other files or from
// macros.
#include "compiler/preprocessor.h"

#include <gtest/gtest.h>

#include <map>

#include "compile_support.h"

namespace quorvel::test {
namespace {

// Runs the preprocessor alone over files held in memory and checks the tokens it hands out, where
// each one stands and that no message comes with them. Preprocess loads the files, pulls tokens
// until the end and returns them as this struct, with the texts joined into one string so that a
// row can be read at a glance. A table covers the token streams, and separate tests cover include
// folders, predefined macros and places.
struct Preprocessed {
  std::string tokens;               // the texts, joined by blanks
  std::vector<std::string> places;  // "file:line:column" of each token
  std::vector<std::string> messages;
};

// `main` must be a path in `files`. If Begin fails, no token is pulled and only the messages are
// filled.
Preprocessed Preprocess(const std::map<std::string, std::string>& files, const std::string& main = "unit.bos",
                        const std::vector<std::string>& includeDirs = {}, const std::string& predefined = "") {
  compiler::MemoryFileReader reader;
  for (const auto& [path, bytes] : files) reader.Add(path, bytes);
  compiler::SourceSet sources;
  // 20 is the error limit here; the rows expect no messages, so it only bounds the output of a
  // failing one.
  compiler::Diagnostics diags(sources, 20);
  compiler::Preprocessor pp(reader, sources, diags, includeDirs);
  Preprocessed out;
  if (pp.Begin(main, predefined)) {
    for (compiler::Token t = pp.Next(); t.kind != compiler::TokenKind::End; t = pp.Next()) {
      // Blanks of the source are lost and one is put between tokens, which is how token borders
      // show: "x-axis" stays whole as one token, while "a-b" comes out as "a - b", three tokens.
      out.tokens += (out.tokens.empty() ? "" : " ") + std::string(t.text);
      // The file is looked up for each token, since tokens from an include and from the main file
      // follow each other in one stream.
      out.places.push_back(sources.File(t.pos.file).path + ":" + std::to_string(t.pos.line) + ":" +
                           std::to_string(t.pos.column));
    }
  }
  // Taken after the loop, because errors also arise while tokens are being pulled.
  for (const compiler::Diagnostic& d : diags.Take()) out.messages.push_back(compiler::FormatDiagnostic(d));
  return out;
}

struct TokenCase {
  const char* name;
  std::string source;
  std::string tokens;
  std::map<std::string, std::string> files = {};
};

// Rows to read with care: in F(F(2)) the argument is expanded first, to 2 + 1, and then put into x
// + 1, giving 2 + 1 + 1. In "#define A A + 1" the inner A is left as it is, or the expansion would
// not end. "#define F (x)" has a blank before the parenthesis, so F is replaced by "( x )" and the
// "(1)" behind it stays.
TEST(Preprocessor, TokenStreams) {
  const TokenCase cases[] = {
      {"comments, blanks and line ends of every kind", "a // one\r\nb /* two\r\n three */ c\rd\n", "a b c d"},
      {"a backslash at a line's end joins the lines", "#define LONG 1 + \\\r\n 2\nx = LONG;", "x = 1 + 2 ;"},
      {"hyphenated keywords are one token, a minus between names is not", "start-script x-axis a-b wait-for-turn a - b",
       "start-script x-axis a - b wait-for-turn a - b"},
      {"a hyphen that makes no keyword splits", "wait-for x-axe", "wait - for x - axe"},
      {"object-like macros, with a comment after the value", "#define SIG_AIM 4 // the aim\nsignal SIG_AIM;",
       "signal 4 ;"},
      {"a macro without a value", "#define TA\nTA x", "x"},
      {"macros are expanded again in what they expand to", "#define A B + 1\n#define B 2\nA", "2 + 1"},
      {"a macro that names itself stops there", "#define A A + 1\nA", "A + 1"},
      {"macros that name each other stop at the first again", "#define A B\n#define B A\nA B", "A B"},
      {"function-like macros take their arguments", "#define ADD(x, y) ((x) + (y))\nADD(a, b * 2)",
       "( ( a ) + ( b * 2 ) )"},
      {"nested parentheses and commas stay inside an argument", "#define F(x) [x]\nF((a, b))", "[ ( a , b ) ]"},
      {"a macro's own name in its arguments is expanded", "#define F(x) x + 1\nF(F(2))", "2 + 1 + 1"},
      {"a function-like macro's name alone is a name", "#define F(x) x\nF + 1", "F + 1"},
      {"a blank between the name and '(' makes an object-like macro", "#define F (x)\nF(1)", "( x ) ( 1 )"},
      {"a macro of no parameters", "#define G() 7\nG() G", "7 G"},
      {"an empty argument", "#define F(x) [x]\nF()", "[ ]"},
      {"#undef forgets", "#define A 1\nA\n#undef A\nA", "1 A"},
      {"redefinition replaces", "#define A 1\n#define A 2\nA", "2"},
      {"macro names keep their case", "#define Sig 1\nSIG Sig", "SIG 1"},
      {"#ifdef, #ifndef, #else", "#define X\n#ifdef X\na\n#else\nb\n#endif\n#ifndef X\nc\n#else\nd\n#endif", "a d"},
      {"#if with arithmetic, comparisons and defined",
       "#define N 3\n#if N * 2 == 6 && defined(N) && !defined M\na\n#endif", "a"},
      {"#elif takes the first true branch only", "#if 0\na\n#elif 1\nb\n#elif 1\nc\n#else\nd\n#endif", "b"},
      {"nested conditionals inside a skipped one are skipped whole",
       "#if 0\n#if 1\na\n#else\nb\n#endif\n#define X 1\n#endif\nX", "X"},
      {"unknown names are 0 in #if; numbers are decimal or hexadecimal",
       "#if UNKNOWN || 0x10 != 16\na\n#else\nb\n#endif", "b"},
      {"C's precedence in #if", "#if 1 + 2 * 3 == 7 && (1 | 2) == 3 && -1 < 0 && 7 / 2 == 3 && 7 % 2 == 1\na\n#endif",
       "a"},
      {"directives in skipped parts are not checked", "#if 0\n#bogus\n#include \"nothing.h\"\n#endif\na", "a"},
      {"a lone # is nothing", "#\na", "a"},
      {"#include beside the file, and guards",
       "#include \"h/one.h\"\n#include \"h/one.h\"\nx",
       "one x",
       {{"h/one.h", "#ifndef ONE\n#define ONE\n#include \"two.h\"\n#endif"}, {"h/two.h", "one"}}},
      {"#include names of another case, with a backslash",
       "#include \"H\\SFXType.H\"\nx",
       "sfx x",
       {{"h/sfxtype.h", "sfx"}}},
      {"#include <...> is searched the same way", "#include <one.h>\nx", "one x", {{"one.h", "one"}}},
      {"a file's macros reach the files after it", "#include \"defs.h\"\nN", "5", {{"defs.h", "#define N 5"}}},
      {"definitions of one operator or number, reached through another name",
       "#define PLUS +\n#define ONE 1\n#define UP PLUS ONE\na PLUS b UP ONE", "a + b + 1 1"},
      {"skipped and kept groups in turn, in an included file and after it",
       "#include \"g.h\"\n#if 0\nno\n#else\nyes\n#endif\nend",
       "kept yes end",
       {{"g.h", "#if 0\nskipped\n#endif\nkept\n#ifdef NONE\nnot this\n#endif"}}},
  };
  for (const TokenCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A copy, since the row is const and its source has to join its includes under the name that
    // Preprocess starts from by default.
    std::map<std::string, std::string> files = c.files;
    files["unit.bos"] = c.source;
    const Preprocessed p = Preprocess(files);
    EXPECT_EQ(p.tokens, c.tokens);
    // Silence is part of each row: the skipped #bogus and the missing nothing.h must not be told.
    EXPECT_EQ(p.messages, std::vector<std::string>{});
  }
}

// local.h exists in both folders with different content, so the tokens show that the folder of the
// including file comes before the include folders. common.h is found only through "inc".
TEST(Preprocessor, IncludeFoldersAndPredefinedMacros) {
  const std::map<std::string, std::string> files = {
      {"src/unit.bos", "#include \"common.h\"\n#include \"local.h\"\nLEVEL"},
      {"src/local.h", "local"},
      {"inc/local.h", "not this one"},
      {"inc/common.h", "common"},
  };
  // The predefined text is read like source lines before the main file, so LEVEL gives 3 there.
  const Preprocessed p = Preprocess(files, "src/unit.bos", {"inc"}, "#define LEVEL 3\n");
  EXPECT_EQ(p.tokens, "common local 3");
  EXPECT_EQ(p.messages, std::vector<std::string>{});
}

TEST(Preprocessor, TokensKeepTheirPlaces) {
  const Preprocessed p =
      Preprocess({{"unit.bos", "#include \"a.h\"\n\tx = A(y);\n"}, {"a.h", "#define A(v) v + \\\n 1\nfirst"}});
  EXPECT_EQ(p.tokens, "first x = y + 1 ;");
  // A macro's own tokens stand where it is used, its arguments where they are written.
  EXPECT_EQ(p.places, (std::vector<std::string>{"a.h:3:1", "unit.bos:2:2", "unit.bos:2:4", "unit.bos:2:8",
                                                "unit.bos:2:6", "unit.bos:2:6", "unit.bos:2:10"}));
}

}  // namespace
}  // namespace quorvel::test
