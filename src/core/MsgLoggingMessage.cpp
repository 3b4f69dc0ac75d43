#include "MsgLoggingMessage.h"

#include "MsgLoggingProducer.h"

#include <QRegularExpression>
#include <QTextCodec>

#include <cstdio>

namespace {

const char* const ConsoleTimeFormat = "yyyy.MM.dd HH:mm:ss.zzz";

// Index of the '(' that opens the parameter list matching the ')' at close, or -1.
int openingParenthesis(const QString& text, int close)
{
    int depth = 0;
    for (int i = close; i >= 0; --i) {
        if (text.at(i) == QLatin1Char(')')) {
            ++depth;
        } else if (text.at(i) == QLatin1Char('(')) {
            if (--depth == 0)
                return i;
        }
    }
    return -1;
}

} // namespace

MsgLoggingMessage::MsgLoggingMessage(const MsgLoggingProducer* const producer, MsgLoggerEnums::LogSeverity severity)
    : m_producer(producer)
    , m_severity(severity)
    , m_time(QDateTime::currentDateTime())
{
    m_stream.setString(&m_text, QIODevice::ReadWrite);
}

MsgLoggingMessage::~MsgLoggingMessage()
{
    m_stream.flush();
    if (m_severity >= m_producer->getLogThreshold()) {
        QTextStream console(m_severity <= MsgLoggerEnums::Info ? stdout : stderr, QIODevice::WriteOnly);
        console.setCodec(QTextCodec::codecForLocale());
        if (m_producer->isLogAddTime())
            console << m_time.toString(QLatin1String(ConsoleTimeFormat)) << ": ";
        console << m_text << '\n';
        console.flush();
    }
    if (m_severity >= m_producer->getLogUserLogThreshold())
        m_producer->addMessage(m_time, m_severity, m_text);
}

QString MsgLoggingMessage::functionPrefix(MsgLoggerEnums::LogFunctionDetails details, const char* prettyFunction)
{
    switch (details) {
    case MsgLoggerEnums::ShortFuncName:
        return shortFunctionName(prettyFunction) + QLatin1String(": ");
    case MsgLoggerEnums::LongFuncName:
        return QString::fromLatin1(prettyFunction) + QLatin1String(": ");
    case MsgLoggerEnums::NoFuncName:
        break;
    }
    return QString();
}

// The compiler's signature reads "[static|virtual] <return type> <qualified name>(<parameters>)[ const][ [...]]";
// the qualified name ends where the parameter list opens and starts after the last blank outside brackets.
// The template arguments g++ appends read " [with T = ...]", clang's " [T = ...]"; both may hold parentheses.
QString MsgLoggingMessage::shortFunctionName(const char* prettyFunction)
{
    QString text = QString::fromLatin1(prettyFunction);
    static const QRegularExpression templateArguments(QStringLiteral(R"( \[(with )?\w+ = )"));
    const int arguments = text.indexOf(templateArguments);
    if (arguments >= 0)
        text.truncate(arguments);
    // A lambda is named after the function that holds it: "f(int)::<lambda(double)>" from g++,
    // "f(int)::(anonymous class)::operator()(double)" from clang.
    for (const QLatin1String lambdaMark : { QLatin1String("::<lambda("), QLatin1String("::(anonymous class)::") }) {
        const int lambda = text.indexOf(lambdaMark);
        if (lambda >= 0)
            text.truncate(lambda);
    }
    const int close = text.lastIndexOf(QLatin1Char(')'));
    if (close < 0)
        return text;
    const int open = openingParenthesis(text, close);
    if (open <= 0)
        return text;
    int end = open;
    // Operator names hold brackets and blanks of their own: scan from the word "operator".
    int scanFrom = end - 1;
    const int op = text.lastIndexOf(QLatin1String("operator"), end - 1);
    if (op >= 0 && (op == 0 || !text.at(op - 1).isLetterOrNumber())
        && (op + 8 >= end || !text.at(op + 8).isLetterOrNumber() || text.at(op + 8) == QLatin1Char(' ')))
        scanFrom = op - 1;
    int angle = 0;
    int paren = 0;
    int start = 0;
    for (int i = scanFrom; i >= 0; --i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('>')) {
            ++angle;
        } else if (c == QLatin1Char('<')) {
            if (angle > 0)
                --angle;
        } else if (c == QLatin1Char(')')) {
            ++paren;
        } else if (c == QLatin1Char('(')) {
            if (paren > 0)
                --paren;
        } else if ((c == QLatin1Char(' ') || c == QLatin1Char('*') || c == QLatin1Char('&')) && angle == 0
            && paren == 0) {
            start = i + 1;
            break;
        }
    }
    return text.mid(start, end - start);
}
