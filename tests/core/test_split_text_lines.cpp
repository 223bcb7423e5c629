/*
 * Checks SplitTextLines on a table of byte inputs, decoding each once with the default rule, which
 * breaks only at CR LF or LF, and once with TLineBreaks::AnyOf, which also breaks at a lone CR.
 */
#include "files/TextFiles.h"

#include <gtest/gtest.h>

namespace {

using namespace av;

TEST(SplitTextLinesTest, OneSplitterForTheProgramsFilesAndFilesWrittenByHand) {
    struct TCase {
        const char* Name;
        QByteArray Data;
        QStringList Own;   // CR LF or LF
        QStringList AnyOf; // CR LF, LF or a lone CR
    };
    // U+FFFD, the replacement character the decoder puts in place of the invalid byte 0xFF in the
    // last case.
    const QString fffd(QChar(0xFFFD));
    const TCase cases[] = {
        {"empty", "", {}, {}},
        {"one line break", "\n", {""}, {""}},
        {"CR LF and LF", "a\r\nb\nc", {"a", "b", "c"}, {"a", "b", "c"}},
        {"a final break opens no line", "a\r\nb\r\n", {"a", "b"}, {"a", "b"}},
        {"an empty line before the end stays", "a\n\n", {"a", ""}, {"a", ""}},
        {"a lone CR", "a\rb\r\n", {"a\rb"}, {"a", "b"}},
        {"byte order mark", "\xEF\xBB\xBFkey=1\r\n", {"key=1"}, {"key=1"}},
        {"invalid UTF-8", "a\xFF\n", {QStringLiteral("a") + fffd}, {QStringLiteral("a") + fffd}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(SplitTextLines(c.Data), c.Own);
        EXPECT_EQ(SplitTextLines(c.Data, TLineBreaks::AnyOf), c.AnyOf);
    }
}

} // namespace
