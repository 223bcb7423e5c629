/*
 * Checks the built-in message table returned by av::BuiltinMessages. Keys must be unique when case
 * is ignored, no entry may be null or empty, keys must hold no separators, placeholders must be %s
 * only, line breaks must be CRLF, and selected messages must have their exact wording. Find does a
 * case-insensitive linear search over the table. TextOf turns a miss into a readable "<missing
 * key>" string, so a failed comparison names the key instead of building a string from null.
 */
#include "language/BuiltinMessages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <string_view>

namespace {

// Casts through unsigned char because std::tolower is undefined for negative values, which bytes
// of UTF-8 text have where char is signed.
std::string Lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// Returns the text of the first entry whose key equals key once both are lowered, or nullptr when
// none does.
const char* Find(std::string_view key) {
    for (const av::TBuiltinMessage& m : av::BuiltinMessages())
        if (Lower(m.Key) == Lower(key))
            return m.Text;
    return nullptr;
}

std::string TextOf(std::string_view key) {
    const char* text = Find(key);
    return text ? std::string(text) : std::string("<missing ") + std::string(key) + ">";
}

} // namespace

TEST(BuiltinMessages, KeysAreUniqueIgnoringCase) {
    std::set<std::string> seen;
    for (const av::TBuiltinMessage& m : av::BuiltinMessages())
        EXPECT_TRUE(seen.insert(Lower(m.Key)).second) << "duplicate key " << m.Key;
    // A floor of 60 keys keeps an empty or cut-short table from passing the loop above with
    // nothing to check.
    EXPECT_GE(seen.size(), 60u);
}

TEST(BuiltinMessages, NoEmptyKeyOrText) {
    for (const av::TBuiltinMessage& m : av::BuiltinMessages()) {
        // ASSERT rather than EXPECT, so a null pointer ends the test before a string_view is built
        // from it.
        ASSERT_NE(m.Key, nullptr);
        ASSERT_NE(m.Text, nullptr);
        EXPECT_FALSE(std::string_view(m.Key).empty());
        EXPECT_FALSE(std::string_view(m.Text).empty()) << m.Key;
        // Keys are plain identifiers; "=" would break the language file's key=text lines.
        EXPECT_EQ(std::string_view(m.Key).find_first_of("= \t\r\n"), std::string_view::npos)
            << m.Key;
    }
}

TEST(BuiltinMessages, OnlyStringPlaceholders) {
    for (const av::TBuiltinMessage& m : av::BuiltinMessages()) {
        const std::string_view text(m.Text);
        for (std::size_t i = text.find('%'); i != std::string_view::npos;
             i = text.find('%', i + 1)) {
            // A % as the last character fails here, and %% fails the next check because the second
            // % is not s.
            ASSERT_LT(i + 1, text.size()) << m.Key;
            EXPECT_EQ(text[i + 1], 's') << m.Key << ": " << text;
        }
    }
}

TEST(BuiltinMessages, LineBreaksAreCrLf) {
    for (const av::TBuiltinMessage& m : av::BuiltinMessages()) {
        const std::string_view text(m.Text);
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\n') {
                // Both directions are checked, so a lone \n and a lone \r each fail.
                EXPECT_TRUE(i > 0 && text[i - 1] == '\r') << m.Key;
            }
            if (text[i] == '\r') {
                EXPECT_TRUE(i + 1 < text.size() && text[i + 1] == '\n') << m.Key;
            }
        }
    }
}

TEST(BuiltinMessages, ExactTexts) {
    // Latin "C" at the start and the spelling "отсутсвия" are part of the text.
    EXPECT_EQ(TextOf("SignalFound"), "\x43"
                                     "игнал найден! Время отсутсвия сигнала: %s.");
    EXPECT_EQ(TextOf("NoSignal"), "НЕТ СИГНАЛА");
    // A lower-case key is looked up through Find, which ignores case.
    EXPECT_EQ(TextOf("signallost"), "Отсутствие сигнала!");
    EXPECT_EQ(TextOf("Question"), "Вопрос");
    EXPECT_EQ(TextOf("Error"), "Ошибка");
    EXPECT_EQ(TextOf("Information"), "Информация");
    EXPECT_EQ(TextOf("Cancel"), "Отмена");
    EXPECT_EQ(TextOf("StopRecordQuestion"),
              "Для внесения изменений необходимо остановить запись.  Остановить сейчас?");
    EXPECT_EQ(TextOf("LoadSettingsError"),
              "Во время загрузки настроек возникли проблемы.\r\nЭто может привести к сбоям в "
              "работе программы.\r\nПродолжить?");
    EXPECT_EQ(TextOf("ProgramStop"), "Закрыта программа. Время работы программы: %s дн. %s");
    EXPECT_EQ(TextOf("Space"), "%s Mb ( %s дн. %s )");
    EXPECT_EQ(TextOf("FileNotFound"), "Не найден файл:\r\n%s.");
    EXPECT_EQ(TextOf("AnyDay"), "Каждый день");
    EXPECT_EQ(TextOf("Sunday"), "Воскресенье");
}

TEST(BuiltinMessages, PlayerErrorsNameTheFile) {
    // Built in, so that the operator reads a sentence with the path rather than a bare key.
    for (const char* key : {"Error.FileNotExist", "Error.ZeroFileSize", "Error.ZeroFileDuration"})
        EXPECT_NE(TextOf(key).find("%s"), std::string::npos) << key;
}
