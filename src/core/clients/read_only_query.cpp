/*
 * Decides whether a text of SQL may run as a report and, if not, says why. Scanner cuts the text
 * into words, quoted names and single symbols and drops strings, numbers and comments, so a
 * command word inside a string is not held against the query. readOnlyQueryProblem() then wants a
 * leading SELECT or WITH and compares the words and called functions with two refusal lists. The
 * first problem found ends the check. This is a test of tokens, not a parser: a syntax error or an
 * unknown table passes.
 */
#include "core/clients/read_only_query.h"

#include <QSet>
#include <QStringList>

namespace brelvo {

namespace {

// Words that change data, the schema or the session, wherever they stand in the statement (a
// data-changing WITH, SELECT … INTO, a row lock).
const QSet<QString>& refusedWords()
{
    // Entries must be lower case and match whole words: "created" passes, while "update" also
    // stops SELECT … FOR UPDATE. A bare column named share is refused too; in double quotes it
    // passes.
    static const QSet<QString> words{
        "insert", "update", "delete",   "merge",     "truncate",   "drop",    "create",     "alter",   "grant",
        "revoke", "copy",   "call",     "do",        "execute",    "prepare", "deallocate", "set",     "reset",
        "lock",   "listen", "notify",   "unlisten",  "vacuum",     "analyze", "cluster",    "reindex", "discard",
        "begin",  "commit", "rollback", "savepoint", "checkpoint", "into",    "share",      "refresh", "import",
    };
    return words;
}

// Functions that change the session or the server, or run SQL held in a string.
bool refusedFunction(const QString& name)
{
    // Matched as prefixes, so "pg_sleep" also covers pg_sleep_for. Entries must be lower case, as
    // unquoted names arrive folded.
    static const QStringList prefixes{
        "set_config", "pg_sleep",     "pg_terminate",    "pg_cancel",    "pg_reload",       "pg_rotate", "pg_read_",
        "pg_ls_",     "pg_stat_file", "pg_file",         "pg_advisory",  "pg_try_advisory", "pg_notify", "pg_switch",
        "pg_create",  "pg_drop",      "pg_replication",  "pg_logical",   "pg_promote",      "pg_log",    "lo_",
        "dblink",     "query_to_",    "cursor_to_",      "database_to_", "schema_to_",      "ts_stat",   "nextval",
        "setval",     "txid_current", "pg_current_xact",
    };
    for (const QString& prefix : prefixes)
        if (name.startsWith(prefix))
            return true;
    return false;
}

bool startsWord(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}

bool inWord(QChar c)
{
    // A "$" may stand inside a word, so a$b$c is one name and opens no dollar quote.
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

struct Token {
    enum Kind { word, quotedName, other } kind;
    QString text;  // a word folded to lower case, a quoted name as written inside its quotes
};

// The statement's tokens as PostgreSQL reads them; strings, numbers and comments are left out.
class Scanner {
public:
    explicit Scanner(const QString& sql) : m_sql(sql) {}

    // Set by the first fault met, which stops run(); `tokens` then covers just the text before it.
    std::optional<QString> problem;
    QList<Token> tokens;

    void run()
    {
        while (!problem && m_at < m_sql.size())
            step();
    }

private:
    // Past the end this gives a null character, so looking one character ahead needs no length
    // check.
    QChar at(qsizetype offset = 0) const { return m_at + offset < m_sql.size() ? m_sql[m_at + offset] : QChar(); }

    void unfinished() { problem = QStringLiteral("a string, quoted name or comment is never closed."); }

    void step()
    {
        const QChar c = at();
        // run() calls step() just while text is left, so a null character here really stands in
        // the SQL.
        if (c == QChar(0)) {
            problem = QStringLiteral("it holds a NUL character.");
        } else if (c.isSpace()) {
            ++m_at;
        } else if (c == QLatin1Char('-') && at(1) == QLatin1Char('-')) {
            while (m_at < m_sql.size() && at() != QLatin1Char('\n'))
                ++m_at;
        } else if (c == QLatin1Char('/') && at(1) == QLatin1Char('*')) {
            blockComment();
        } else if (c == QLatin1Char('\'')) {
            string(false);
        } else if (c == QLatin1Char('"')) {
            quotedName();
        } else if (c == QLatin1Char('$') && dollarQuote()) {
        } else if (startsWord(c)) {
            word();
        } else if (c.isDigit()) {
            // Takes "1.5e3" in one piece; otherwise its "e3" would become a word.
            while (m_at < m_sql.size()
                   && (at().isLetterOrNumber() || at() == QLatin1Char('.') || at() == QLatin1Char('_')))
                ++m_at;
        } else if (c == QLatin1Char(';')) {
            // A ";" that merely closes the statement is refused as well.
            problem = QStringLiteral("send one statement, with no ';' outside a string.");
        } else {
            // Symbols are kept one character at a time: ">=" makes two tokens. The later check
            // looks for "(" alone.
            tokens.push_back({Token::other, QString(c)});
            ++m_at;
        }
    }

    void blockComment()
    {
        int depth = 0;
        while (m_at < m_sql.size()) {
            if (at() == QLatin1Char('/') && at(1) == QLatin1Char('*')) {
                ++depth;
                m_at += 2;
            } else if (at() == QLatin1Char('*') && at(1) == QLatin1Char('/')) {
                m_at += 2;
                if (--depth == 0)
                    return;
            } else {
                ++m_at;
            }
        }
        unfinished();
    }

    // From the opening quote: ends at a quote that is not doubled; in an E'…' string a
    // backslash also escapes the next character.
    void string(bool escapes)
    {
        ++m_at;
        while (m_at < m_sql.size()) {
            const QChar c = at();
            if (escapes && c == QLatin1Char('\\')) {
                // This may step past the end when the text stops at a backslash; the loop then
                // ends and the string is reported as unclosed.
                m_at += 2;
            } else if (c == QLatin1Char('\'')) {
                if (at(1) != QLatin1Char('\'')) {
                    ++m_at;
                    return;
                }
                // A doubled quote is part of the string: 'it''s' is one string, not two.
                m_at += 2;
            } else {
                ++m_at;
            }
        }
        unfinished();
    }

    void quotedName()
    {
        // Case is kept and doubled quotes become one, so "a""b" yields a"b.
        QString name;
        ++m_at;
        while (m_at < m_sql.size()) {
            if (at() == QLatin1Char('"')) {
                if (at(1) != QLatin1Char('"')) {
                    ++m_at;
                    tokens.push_back({Token::quotedName, name});
                    return;
                }
                name += QLatin1Char('"');
                m_at += 2;
            } else {
                name += at();
                ++m_at;
            }
        }
        unfinished();
    }

    // $tag$ … $tag$ (the tag may be empty); a "$1" parameter or a lone "$" is not one.
    bool dollarQuote()
    {
        // m_at moves only when a closing tag is found, so after a false answer step() takes the
        // "$" as a symbol. For "$a$x$a$" `end` stops at 2, the tag is "$a$", the search from 3
        // finds it at 4, and m_at becomes 7.
        qsizetype end = m_at + 1;
        if (end < m_sql.size() && m_sql[end].isDigit())
            return false;
        while (end < m_sql.size() && m_sql[end] != QLatin1Char('$')) {
            if (!(m_sql[end].isLetterOrNumber() || m_sql[end] == QLatin1Char('_')))
                return false;
            ++end;
        }
        if (end >= m_sql.size())
            return false;
        const QString tag = m_sql.mid(m_at, end - m_at + 1);
        const qsizetype close = m_sql.indexOf(tag, end + 1);
        if (close < 0) {
            unfinished();
            // True although nothing was skipped: the problem just set ends the scan.
            return true;
        }
        m_at = close + tag.size();
        return true;
    }

    void word()
    {
        const qsizetype start = m_at;
        while (m_at < m_sql.size() && inWord(at()))
            ++m_at;
        // Folded as PostgreSQL folds unquoted names, so "DeLeTe" meets the list entry "delete".
        const QString text = m_sql.mid(start, m_at - start).toLower();
        // E'…' takes backslash escapes; B'…', X'…', N'…' and U&'…' are plain strings.
        if (at() == QLatin1Char('\'') && text == QLatin1String("e")) {
            string(true);
            return;
        }
        if (at() == QLatin1Char('\'')
            && (text == QLatin1String("b") || text == QLatin1String("x") || text == QLatin1String("n"))) {
            string(false);
            return;
        }
        tokens.push_back({Token::word, text});
    }

    const QString& m_sql;
    qsizetype m_at = 0;
};

}  // namespace

std::optional<QString> readOnlyQueryProblem(const QString& sql)
{
    Scanner scanner(sql);
    scanner.run();
    const auto refused = [](const QString& why) { return QStringLiteral("Reporting query refused: ") + why; };
    if (scanner.problem)
        return refused(*scanner.problem);
    const QList<Token>& tokens = scanner.tokens;
    qsizetype first = 0;
    // Opening brackets may come first: "((select 1))" starts its check at token 2. An empty text,
    // or one of comments alone, has no tokens and is refused just below.
    while (first < tokens.size() && tokens[first].kind == Token::other && tokens[first].text == QLatin1String("("))
        ++first;
    if (first >= tokens.size() || tokens[first].kind != Token::word
        || (tokens[first].text != QLatin1String("select") && tokens[first].text != QLatin1String("with")))
        return refused(QStringLiteral("it must be a single SELECT (a leading WITH is fine)."));
    for (qsizetype i = first; i < tokens.size(); ++i) {
        const Token& token = tokens[i];
        if (token.kind == Token::other)
            continue;
        // Quoted names skip this test, so a column written "set" in double quotes is allowed.
        if (token.kind == Token::word && refusedWords().contains(token.text))
            return refused(QStringLiteral("'%1' has no place in a read-only query.").arg(token.text.toUpper()));
        // Comments leave no token, so a name and its "(" are neighbours even with a comment
        // between them. In pg_catalog.pg_sleep(1) the name before the bracket is pg_sleep, so a
        // schema prefix does not hide it. Quoted names are tested here too.
        const bool called =
            i + 1 < tokens.size() && tokens[i + 1].kind == Token::other && tokens[i + 1].text == QLatin1String("(");
        if (called && refusedFunction(token.text))
            return refused(QStringLiteral("%1() may not be called from a report.").arg(token.text));
    }
    return std::nullopt;
}

}  // namespace brelvo
