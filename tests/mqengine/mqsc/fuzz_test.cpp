/* Robustness of the MQSC readers over every prefix and random mutations
 * of valid input (bounded by RAVOLT_FUZZ_COUNT): reply conversion, the
 * keyword reader, the console's escape text and wrapping, and the command
 * file reader.  The sanitizers of the native build watch each run. */
#include "mqsctest.h"
#include "../fuzztest.h"
#include "harness/scratch.h"

#include <cstring>
#include <fstream>
#include <sstream>

#include "cs.h"

using namespace cmdtest;
using namespace mqsctest;

namespace {

// Copies the characters without a terminating zero, so a prefix of length n taken from the result
// holds exactly n bytes.
std::vector<uint8_t> Bytes(const std::string &s)
{
    return std::vector<uint8_t>(s.begin(), s.end());
}

/* Every prefix of each input, then mutations of it. */
template <typename F>
void Each(const std::vector<std::vector<uint8_t>> &inputs, F run)
{
    // One generator serves every input, so each input's mutations continue the sequence left by
    // the input before it.
    fuzz::Rng rng{ 30 };
    for (const auto &in : inputs) {
        // n runs from 0 to the full size inclusive, so both the empty input and the whole input
        // are run: a 3-byte input gives 4 prefixes.
        for (size_t n = 0; n <= in.size(); n++)
            run(std::vector<uint8_t>(in.begin(), in.begin() + (long)n));
        for (int i = 0; i < fuzz::Mutations(); i++)
            run(fuzz::Mutate(in, rng));
    }
}

// The second reply has unbalanced parentheses, as in DESCR(a)b) and TRIGDATA((x(y(z with no
// closing one, so prefixes and mutations start from awkward parenthesis handling.
const char *const Replies[] = {
    "CSQN205I   COUNT=       4, RETURN=0000000C, REASON=00000008",
    "CSQM401I +CSQ1    QUEUE(APP.A          )    TYPE(QLOCAL  ) DESCR(a)b) ) NOTRIGGER MAXDEPTH(  5000) "
    "INITQ( ) TRIGDATA((x(y(z     q",
    "CSQM409I +CSQ1 QMNAME(QM) PLATFORM(MVS) CMDLEVEL(910) DEADQ(DLQ)",
    "CSQN137I +CSQ1 'ALTER' command accepted for CMDSCOPE(*), sent to 2",
    "CSQN121I +CSQ1 'ALTER' command responses from QM1",
    "CSQM125I +CSQ1 CSQMUQLC QLOCAL (Q2) QSGDISP(QMGR) WAS NOT FOUND",
    "CSQ9022I +CSQ1 CSQMAQLC ' ALTER QLOCAL' NORMAL COMPLETION",
};

struct Fuzz : CmdFixture {};

TEST_F(Fuzz, ReplyConversionAndKeywords)
{
    PCFInitCommandDefs();
    std::vector<std::vector<uint8_t>> inputs;
    for (const char *r : Replies)
        inputs.push_back(Bytes(r));
    DialogWords d = {};
    char unhandled[MQSC_UNHANDLED_SIZE] = "";
    d.unhandled = unhandled;
    // One command record serves all runs, and MQSCFreeState releases its state only once, after
    // the last input.
    IFCMD r = {};
    r.command = MQCMD_INQUIRE_Q;
    r.definition = &PCFQueueListDef;
    r.dialog = &d;
    Each(inputs, [&](const std::vector<uint8_t> &in) {
        uint8_t *pcf = nullptr;
        uint32_t n = 0;
        // pcf starts null each run, and only a produced message is parsed; the header's
        // ParameterCount must equal the parameters the walk actually found.
        MQSCResponseToPcf(&r, nullptr, in.data(), (uint32_t)in.size(), &pcf, &n);
        if (pcf) {
            Parsed p = Parse(pcf, n);
            EXPECT_EQ((int32_t)p.order.size(), p.head.ParameterCount);
        }
        // Cleared after every run, so a message from one input is never read again as the next
        // input's result.
        CSFreeMemAndClear(&pcf);
        std::string text(in.begin(), in.end());
        const char *at = text.data();
        int32_t left = (int32_t)text.size();
        // The keyword buffer has one byte past MQSC_KEYWORD_SIZE, and value holds 32 characters
        // plus the terminator, matching the 32 passed to MQSCNextKeyword.
        char keyword[MQSC_KEYWORD_SIZE + 1], value[33];
        // At most 200 keywords per input, so a reader that stops advancing cannot loop forever.
        for (int i = 0; i < 200 && left > 0; i++) {
            MQSCNextKeyword(nullptr, &at, &left, keyword, value, 32);
            ASSERT_LE(strlen(value), 32u);
            // An empty keyword and an empty value together mean nothing more was read.
            if (!keyword[0] && !value[0])
                break;
        }
        ASSERT_GE(left, 0);
    });
    MQSCFreeState(&r);
}

TEST_F(Fuzz, ConsoleRepliesAndTheirLines)
{
    uint32_t n;
    uint8_t *m = MQSCEscapeRequest("QUEUE(APP.A) (  x ) DESCR(   )\nCURDEPTH(0)", &n);
    std::vector<std::vector<uint8_t>> inputs = { std::vector<uint8_t>(m, m + n) };
    CSFreeMem(m);
    size_t lines = 0;
    Each(inputs, [&](const std::vector<uint8_t> &in) {
        const char *text;
        uint32_t length;
        if (!MQSCEscapeText(in.data(), (uint32_t)in.size(), &text, &length))
            return;
        // The returned text must lie inside the input: its offset plus its length may not pass the
        // input's size.
        ASSERT_LE((size_t)(text - (const char *)in.data()) + length, in.size());
        // The width runs from 1 to 30 with the length; a length of 45 gives 1 + 15 = 16. The
        // callback adds each piece's length, so lines counts bytes written, not lines.
        MQSCWrapText(text, length, 1 + (int32_t)(length % 30), [](void *ctx, const char *, size_t len) {
            *(size_t *)ctx += len;
        }, &lines);
    });
    EXPECT_GT(lines, 0u);
}

TEST_F(Fuzz, CommandFileReader)
{
    std::string path = ScratchPath("mqsc-fuzz.mqsc");
    // The seed holds a comment line, + and - continuations, a comment inside a continued command,
    // blank lines, a CRLF ending and a final + with nothing after it.
    std::vector<std::vector<uint8_t>> inputs = {
        Bytes("* c\nDEFINE QLOCAL(A) +\n* inside\n  DESCR('x') -\nREPLACE\n\n  +\nDIS Q(*)\r\nALTER +"),
    };
    Each(inputs, [&](const std::vector<uint8_t> &in) {
        {
            // The inner block closes the stream, so the whole input is on disk before the reader
            // opens it.
            std::ofstream f(path, std::ios::binary);
            f.write((const char *)in.data(), (std::streamsize)in.size());
        }
        MQSCFILEREADER r = {};
        r.file = fopen(path.c_str(), "rb");
        ASSERT_NE(r.file, nullptr);
        r.command = (char *)CSGetMem(MQSC_FILE_BUFFER, "test");
        int commands = 0;
        // At most 100 commands per input, so a reader that keeps returning true still ends.
        while (MQSCNextFileCommand(&r) && commands < 100) {
            // used must stay below the buffer size the test allocated.
            ASSERT_LT(r.used, (size_t)MQSC_FILE_BUFFER);
            ASSERT_LE(strlen(r.command), r.used);       /* a zero byte read ends the text early */
            commands++;
        }
        fclose(r.file);
        CSFreeMem(r.command);
        CSFreeMemAndClear(&r.line);
    });
    remove(path.c_str());
}

}  // namespace
