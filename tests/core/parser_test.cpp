/*
 * Drives the tokenizer, whose state is global: PARSER_OpenFile takes a memory stream's buffer,
 * PARSER_NextToken and PARSER_GetToken walk it token by token, and PARSER_CloseFile ends each file
 * before the next opens. The helpers wrap that sequence, and FatalOf turns a fatal error into its
 * message. PARSER_GetTokenLength and PARSER_GetLineTokenLength measure tokens in a plain string
 * with no file open. PARSER_PeekToken shows the next token in its raw form, two-character
 * operators and quotes included, without moving.
 */
#include "core/parser.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

// The stream is local, yet the tokenizer goes on reading after it is gone, because PARSER_OpenFile
// takes its buffer, as the last test shows.
void Open(const std::string& text)
{
    CMemoryFile stream;
    stream.Write(text.data(), int32_t(text.size()));
    PARSER_OpenFile("test.def", stream);
}

std::vector<std::string> Tokens(const std::string& text)
{
    Open(text);
    std::vector<std::string> tokens;
    while (PARSER_NextToken())
        tokens.emplace_back(PARSER_GetToken());
    PARSER_CloseFile();
    return tokens;
}

// While the catcher lives, a fatal error arrives here as FatalErrorThrown. The handler closes the
// file because the throw skipped the close in Tokens; an empty result means no fatal error.
std::string FatalOf(const std::string& text)
{
    FatalErrorCatcher catcher;
    try {
        Tokens(text);
    } catch (const FatalErrorThrown& error) {
        PARSER_CloseFile();
        return error.what();
    }
    return "";
}

std::vector<int> Lengths(const char* text)
{
    std::vector<int> lengths;
    // Each call steps the cursor over blanks to the token's start and returns its length; adding n
    // moves past the token, and 0 at the string's end stops the loop.
    for (int n; (n = PARSER_GetTokenLength(&text)) > 0; text += n)
        lengths.push_back(n);
    return lengths;
}

} // namespace

TEST(Parser, TokenRules)
{
    using V = std::vector<std::string>;
    struct Case {
        const char* text;
        V tokens;
    } cases[] = {
        {"a=1", V{"a", "=", "1"}},
        {"x-1", V{"x", "-1"}},
        {"x - 1", V{"x", "-", "1"}},
        {"a//b", V{"a"}},
        {"a/*b*/c", V{"a", "c"}},
        {"a / b", V{"a", "/", "b"}},
        {"\"hello world\"", V{"hello world"}},
        {"ab\"cd\"", V{"ab\"cd\""}},
        {"\"\"", V{""}},
        {"{name} [x] a.b&c|d#e", V{"{name}", "[x]", "a.b&c|d#e"}},
        {"!%()*+,/:;<=>^", V{"!", "%", "(", ")", "*", "+", ",", "/", ":", ";", "<", "=", ">", "^"}},
        {"", V{}},
        {"// only\r\n/* comments */  \t", V{}},
    };
    // A minus directly before a digit starts a number token. A quote inside a word stays part of
    // it. Braces and brackets keep their contents as one token. Each operator character stands
    // alone.
    for (const Case& c : cases)
        EXPECT_EQ(Tokens(c.text), c.tokens) << c.text;
}

TEST(Parser, LengthLimitAndFatalTexts)
{
    // 254 characters is the longest token; one more is fatal, with the message below.
    EXPECT_EQ(Tokens(std::string(254, 'w')).at(0).size(), 254u);
    EXPECT_EQ(FatalOf(std::string(255, 'w')), "PARSER_NextToken: Token length exceeds 256 in file test.def!");
    EXPECT_EQ(FatalOf("\"a\nb\""), "parser_ProcessQuoteToken: New line found in quote in \"test.def\"!");
    EXPECT_EQ(FatalOf("\"ab"), "parser_ProcessQuoteToken: Unexpected end of file found in quote in \"test.def\"!");
    EXPECT_EQ(FatalOf("a /* open"), "parser_SkipSlashStarComment: Unexpected end of file when parsing \"test.def\"!");
}

TEST(Parser, CursorLengthsRecogniseOperators)
{
    // Unlike PARSER_NextToken, the cursor lengths count "<=" and "++" as one two-character token.
    EXPECT_EQ(Lengths("a<=b"), (std::vector<int>{1, 2, 1}));
    EXPECT_EQ(Lengths("i++"), (std::vector<int>{1, 2}));
    EXPECT_EQ(Lengths("!x"), (std::vector<int>{1, 1}));
    EXPECT_EQ(Lengths("\"ab\""), (std::vector<int>{4}));
    // Blanks are skipped, not counted, and "^=" is not an operator here: it splits into "^" and
    // "=", the two 1s before the last 1.
    EXPECT_EQ(Lengths("a!=b %= c*=d /=e == f>=g+=h--i-=j^=k"),
              (std::vector<int>{1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 1, 1, 1}));
    const char* line = "  key with blanks = value // comment\nnext";
    // The line token starts after the leading blanks and ends before "//", keeping inner and
    // trailing blanks.
    const int n = PARSER_GetLineTokenLength(&line);
    EXPECT_EQ(std::string(line, size_t(n)), "key with blanks = value ");
}

TEST(Parser, PeekShowsTheScannerTokenWithoutMoving)
{
    Open("word <= \"q\"\nend");
    PARSER_SetLine(1);
    ASSERT_NE(PARSER_PeekToken(), nullptr);
    EXPECT_STREQ(PARSER_PeekToken(), "word");
    ASSERT_TRUE(PARSER_NextToken());
    EXPECT_STREQ(PARSER_GetToken(), "word");
    EXPECT_STREQ(PARSER_PeekToken(), "<=");
    ASSERT_TRUE(PARSER_NextToken());
    // NextToken takes only the "<" of "<="; the "=" is the next token, and only then does the peek
    // see the quote.
    EXPECT_STREQ(PARSER_GetToken(), "<");
    ASSERT_TRUE(PARSER_NextToken());
    EXPECT_STREQ(PARSER_PeekToken(), "\"q\"");
    ASSERT_TRUE(PARSER_NextToken());
    EXPECT_STREQ(PARSER_GetToken(), "q");
    EXPECT_EQ(PARSER_GetLine(), 1);
    ASSERT_TRUE(PARSER_NextToken());
    EXPECT_EQ(PARSER_GetLine(), 2); // the line feed was counted once
    // After the last token the peek gives nullptr.
    EXPECT_EQ(PARSER_PeekToken(), nullptr);
    PARSER_CloseFile();
}

TEST(Parser, LinesCountFeedsInsideComments)
{
    PARSER_SetLine(0);
    // Worked count from 0: "a\n" makes 1, the feed inside the block comment makes 2, the one
    // ending the line comment makes 3, and "\r\n" makes 4.
    Tokens("a\n/* x\n y */ b // c\n\r\nd");
    EXPECT_EQ(PARSER_GetLine(), 4);
}

TEST(Parser, OpenTakesTheStreamsBuffer)
{
    CMemoryFile stream;
    stream.Write("abc def", 7);
    stream.Seek(4, 0); // the tokenizer reads from the start regardless
    PARSER_OpenFile("x", stream);
    EXPECT_EQ(stream.GetData(), nullptr);
    ASSERT_TRUE(PARSER_NextToken());
    EXPECT_STREQ(PARSER_GetToken(), "abc");
    PARSER_CloseFile();
    // After the close there is nothing left to read.
    EXPECT_FALSE(PARSER_NextToken());
}
