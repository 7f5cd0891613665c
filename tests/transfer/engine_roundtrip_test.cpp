/* Unload and load on the stand-in: every byte and every descriptor field
 * kept under "Set all context", the context replaced under default
 * context, the same file on a second unload, copies between queues, an
 * empty queue, and file-to-file reformatting. */
#include "xferengine.h"

#include <cstring>

namespace {

/* The file without its "Created:" time and queue line. */
std::string Body(const std::string &file)
{
    // Collects every line of the file except the header lines and returns them in order, so two
    // unloads of the same messages can be compared even though their headers differ.
    std::string out;
    size_t at = 0;
    while (at < file.size()) {
        size_t nl = file.find('\n', at);
        // Each piece keeps its trailing newline; a last line with no newline runs to the end of
        // the text.
        std::string line = file.substr(at, nl == std::string::npos ? std::string::npos : nl - at + 1);
        // rfind with position 0 returns 0 only when the line starts with that prefix, so the line
        // is kept only when it starts with neither "* DRASK" nor "* Queue".
        if (line.rfind("* DRASK", 0) && line.rfind("* Queue", 0))
            out += line;
        // Moves past the newline, or to the end when there is none, so the loop ends.
        at = nl == std::string::npos ? file.size() : nl + 1;
    }
    return out;
}

/* Fields the queue manager sets on every put whatever the context. */
void Settled(MQMD *md)
{
    // Both the original and the reloaded descriptor get this, so ExpectSameMD never compares the
    // field.
    md->BackoutCount = 0;
}

} // namespace

TEST_F(Transfer, UnloadThenLoadKeepsEveryByteAndField)
{
    // The fixed seed makes the random data the same on every run.
    std::mt19937 rng(5);
    std::vector<std::string> datas;
    for (int i = 0; i < 30; i++) {
        MQMD md = FullMD(i);
        // Message 0 is empty and message 29 can reach 69999 bytes (rng() % 70000); the rest stay
        // under 3000, so both the empty and the large case go through the file.
        std::string data = i == 0 ? "" : RandomBytes(rng, rng() % (i == 29 ? 70000 : 3000));
        datas.push_back(data);
        // Set-all-context keeps the FullMD fields exactly as given, so the load can be checked
        // field by field.
        PutMessage("Q1", data, &md, true);
    }
    std::string file1 = TempDir() + "/unload1.drask", file2 = TempDir() + "/unload2.drask";
    DROPT *o = Block();
    strcpy(o->sourceQ, "Q1");
    strcpy(o->outFile, file1.c_str());
    o->options |= DRO_OVERWRITE;
    ASSERT_EQ(Run(o), 0) << LastText();
    // The byte count is the sum of the payload sizes only; descriptors are not counted.
    EXPECT_EQ(LastText(), "Completed: 30 Messages (" + std::to_string([&] {
                              size_t n = 0;
                              for (auto &d : datas) n += d.size();
                              return n; }()) + " Bytes) written");
    EXPECT_EQ(DepthOf("Q1"), 30);                  /* a browse */

    o = Block();
    strcpy(o->inFile, file1.c_str());
    strcpy(o->targetQ, "Q2");
    ASSERT_EQ(Run(o), 0) << LastText();
    std::vector<XMsg> a = Browse("Q1"), b = Browse("Q2");
    ASSERT_EQ(b.size(), 30u);
    // Messages are compared in queue order, so the load must keep the order of the file.
    for (size_t i = 0; i < a.size(); i++) {
        SCOPED_TRACE(i);
        Settled(&a[i].md);
        Settled(&b[i].md);
        ExpectSameMD(a[i].md, b[i].md);
        EXPECT_EQ(a[i].data, b[i].data);
    }

    o = Block();
    strcpy(o->sourceQ, "Q2");
    strcpy(o->outFile, file2.c_str());
    // No DRO_OVERWRITE here, so this run relies on file2 not existing yet.
    ASSERT_EQ(Run(o), 0) << LastText();
    std::string one = ReadAll(file1), two = ReadAll(file2);
    // Only the bodies are compared, because the two headers name different queues; the next two
    // checks look at those queue lines directly.
    EXPECT_EQ(Body(one), Body(two));
    EXPECT_NE(one.find("* Queue = Q1\n"), std::string::npos);
    EXPECT_NE(two.find("* Queue = Q2\n"), std::string::npos);

    /* default context: the context fields are the queue manager's */
    o = Block();
    strcpy(o->inFile, file1.c_str());
    strcpy(o->targetQ, "Q3");
    // The context bits are cleared before default context is set, so no other context option is
    // left on.
    o->options = (o->options & ~DRO_CTX_MASK) | DRO_CTX_DEFAULT;
    ASSERT_EQ(Run(o), 0) << LastText();
    std::vector<XMsg> c = Browse("Q3");
    ASSERT_EQ(c.size(), 30u);
    // Message 3 shows the split: identity fields such as PutApplName and UserIdentifier are
    // replaced, while MsgId, ReplyToQ and the data come through unchanged.
    EXPECT_NE(std::string(c[3].md.PutApplName, 28), std::string(a[3].md.PutApplName, 28));
    EXPECT_NE(std::string(c[3].md.UserIdentifier, 12), std::string(a[3].md.UserIdentifier, 12));
    EXPECT_EQ(memcmp(c[3].md.MsgId, a[3].md.MsgId, 24), 0);
    EXPECT_EQ(std::string(c[3].md.ReplyToQ, 48), std::string(a[3].md.ReplyToQ, 48));
    EXPECT_EQ(c[3].data, a[3].data);
}

TEST_F(Transfer, CopyBetweenQueuesAndAnEmptyQueue)
{
    PutMany("Q1", 25);
    DROPT *o = Block();
    strcpy(o->sourceQ, "Q1");
    strcpy(o->targetQ, "Q2");
    ASSERT_EQ(Run(o), 0) << LastText();
    EXPECT_EQ(DepthOf("Q1"), 25);
    EXPECT_EQ(DepthOf("Q2"), 25);
    // PutMany numbers from 1, so index 24 holding "message 25" shows the copy kept the order.
    EXPECT_EQ(Browse("Q2")[24].data, "message 25");

    std::string file = TempDir() + "/empty.drask";
    o = Block();
    strcpy(o->sourceQ, "Q3");
    strcpy(o->outFile, file.c_str());
    o->options |= DRO_OVERWRITE;
    ASSERT_EQ(Run(o), 0);
    EXPECT_EQ(LastText(), "Completed: 0 Messages (0 Bytes) written");
    std::string text = ReadAll(file);
    // Drops the first line and expects only the queue line and a blank line after it, so an empty
    // queue writes no message records.
    EXPECT_EQ(text.substr(text.find('\n') + 1), "* Queue = Q3\n\n");

    o = Block();
    strcpy(o->sourceQ, "Q1");
    strcpy(o->targetQ, "Q1");
    // A run whose source and target queue are the same is refused with the text below.
    EXPECT_NE(Run(o), 0);
    EXPECT_EQ(LastText(), "Queue names must be different");
}

TEST_F(Transfer, AnEmptyFileLoadsNoMessagesAndCompletes)
{
    uint8_t key[24] = "empty load";
    int serial = 0;
    // The first file is empty and the second holds only blank and whitespace lines; both must load
    // nothing without error.
    for (const char *text : {"", "\n\n   \n\t\n"}) {
        SCOPED_TRACE(serial);
        std::string file = TempFile("empty" + std::to_string(serial++) + ".drask", text);
        // serial is already 1, then 2, so each pass gives its progress a different key.
        key[20] = (uint8_t)serial;
        PROGRESS *p;
        DROPT *o = LoadBlock(file, "Q2", key, &p);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(Run(o), 0) << LastText();
        EXPECT_EQ(LastText(), "Completed: 0 Messages (0 Bytes) written");
        // An empty load is not backed out, and the progress is still marked finished.
        EXPECT_EQ(Rec.Count("MQBACK"), 0u);
        EXPECT_FALSE(p->rolledBack);
        EXPECT_NE(p->finished, 0u);
        EXPECT_EQ(DepthOf("Q2"), 0);
        ProgRelease(p);
    }
}

TEST_F(Transfer, FileToFileAndExistingOutput)
{
    std::string out = TempDir() + "/reformatted.drask";
    DROPT *o = Block();
    strcpy(o->inFile, SamplePath("amqsbcg/yukun-blog__websphere-mq-dead-letter.amqsbcg.txt").c_str());
    strcpy(o->outFile, out.c_str());
    o->options |= DRO_OVERWRITE | DRO_SAFESET;
    ASSERT_EQ(Run(o), 0) << LastText();
    // 198 bytes is the length of the binary sample that the next check compares with.
    EXPECT_EQ(LastText(), "Completed: 1 Message (198 Bytes) written");
    XRead r = ReadMessages(out);
    ASSERT_EQ(r.msgs.size(), 1u);
    EXPECT_EQ(r.msgs[0].data, ReadAll(SamplePath("mq-messages/yukun-blog_DLH_enc546_reason2051.bin")));
    // The input is a file, not a queue, so the output has no queue line.
    EXPECT_EQ(ReadAll(out).find("* Queue"), std::string::npos);

    o = Block();
    strcpy(o->inFile, out.c_str());
    strcpy(o->outFile, out.c_str());
    // The output already exists and no overwrite was asked for, so the run stops with DRC_WRITE.
    EXPECT_EQ(Run(o), DRC_WRITE);
    EXPECT_EQ(LastText(), "File '" + out + "' exists - specify overwrite");
    o = Block();
    strcpy(o->inFile, (TempDir() + "/none.drask").c_str());
    strcpy(o->targetQ, "Q2");
    EXPECT_EQ(Run(o), DRC_BADFILE);
    EXPECT_EQ(LastText(), "Can not open input file '" + TempDir() + "/none.drask'");
}
