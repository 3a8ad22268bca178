/*
 * Scans a statement once from left to right and swaps each named placeholder for a question mark,
 * collecting the names in the same order. Quoted runs and comments are jumped over and stay in the
 * text unchanged.
 */
#include "db/SqlParams.h"

namespace ovd {

namespace {

bool IsNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

// The index just after the quoted run that starts at i with quote (a doubled quote stays inside).
qsizetype SkipQuoted(const QString& sql, qsizetype i, QChar quote)
{
    // For 'a''b' at index 0 the doubled quote at 2 and 3 is stepped over and the result is 6. An
    // unclosed quote gives the text's length.
    const qsizetype n = sql.size();
    ++i;
    while (i < n) {
        if (sql[i] == quote) {
            if (i + 1 < n && sql[i + 1] == quote) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    return n;
}

}  // namespace

TPositionalSql MakePositional(const QString& sql)
{
    TPositionalSql result;
    const qsizetype n = sql.size();
    // Text before copied is already in the result. With :a=:a the result is ?=? and the names are
    // a, a.
    qsizetype copied = 0;
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            i = SkipQuoted(sql, i, c);
        } else if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            const qsizetype end = sql.indexOf(QLatin1Char('\n'), i);
            i = end < 0 ? n : end + 1;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else if (c == QLatin1Char(':') && i + 1 < n && IsNameChar(sql[i + 1])) {
            qsizetype end = i + 1;
            while (end < n && IsNameChar(sql[end]))
                ++end;
            result.Text += QStringView(sql).mid(copied, i - copied);
            result.Text += QLatin1Char('?');
            result.Names.append(sql.mid(i + 1, end - i - 1));
            copied = i = end;
        } else {
            ++i;
        }
    }
    result.Text += QStringView(sql).mid(copied);
    return result;
}

}  // namespace ovd
