// OFX statements. Version 1 is SGML: a "KEY:VALUE" header, then tags where the leaf elements are
// not closed ("<TRNAMT>-10.50" up to the next tag); version 2 is XML with every tag closed. One
// reader serves both: an element followed by text is a leaf (its closing tag, when present, is
// skipped); an element followed by a tag is an aggregate, closed by its closing tag, which also
// closes any unclosed element opened inside it.
//
// Text: decoded as UTF-8 when it is valid UTF-8 (many banks declare CHARSET:1252 over a UTF-8
// body), else in the declared charset (1252), else as Latin-1.
#include "bankfiles/BankFile.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <map>

namespace orv::server {

namespace {

// Windows-1252 over Latin-1: only 0x80-0x9F differ.
QString decode1252(const QByteArray& b)
{
    static const char16_t high[32] = {0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
                                      0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};
    QString s;
    s.reserve(b.size());
    for (char c : b) {
        const auto u = static_cast<unsigned char>(c);
        s += (u >= 0x80 && u < 0xA0) ? QChar(high[u - 0x80]) : QChar(u);
    }
    return s;
}

QString decode(const QByteArray& content)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString s = utf8.decode(content);
    if (!utf8.hasError()) return s;
    const QByteArray head = content.left(600).toUpper();
    if (head.contains("CHARSET:1252") || head.contains("WINDOWS-1252") || head.contains("CP1252"))
        return decode1252(content);
    return QString::fromLatin1(content);
}

struct Node
{
    QString tag;
    QString value; // leaves
    int line = 0;
    std::vector<Node> children;
    bool leaf = false;
    bool closed = false;

    const Node* child(const QString& t) const
    {
        for (const Node& c : children)
            if (c.tag == t) return &c;
        return nullptr;
    }
    QString text(const QString& t) const
    {
        const Node* c = child(t);
        return c ? c->value : QString();
    }
    // Every descendant with this tag (depth first, in file order).
    void all(const QString& t, std::vector<const Node*>& out) const
    {
        for (const Node& c : children) {
            if (c.tag == t) out.push_back(&c);
            c.all(t, out);
        }
    }
    const Node* find(const QString& t) const
    {
        std::vector<const Node*> v;
        all(t, v);
        return v.empty() ? nullptr : v.front();
    }
};

// Character entities of the XML form, and the few SGML files use.
QString unescape(QString s)
{
    if (!s.contains(u'&')) return s;
    s.replace(QLatin1String("&lt;"), QLatin1String("<"));
    s.replace(QLatin1String("&gt;"), QLatin1String(">"));
    s.replace(QLatin1String("&quot;"), QLatin1String("\""));
    s.replace(QLatin1String("&apos;"), QLatin1String("'"));
    s.replace(QLatin1String("&nbsp;"), QLatin1String(" "));
    s.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return s;
}

// Leaf elements: one sent with no value ("<FITID>" and then the next tag) is an empty leaf, not an
// aggregate, even in a file that closes it elsewhere.
bool isLeafTag(const QString& t)
{
    static const QSet<QString> leaves = {"TRNTYPE", "DTPOSTED", "DTUSER", "DTAVAIL", "TRNAMT", "FITID", "CORRECTFITID",
                                         "CORRECTACTION", "SRVRTID", "CHECKNUM", "REFNUM", "SIC", "PAYEEID", "NAME",
                                         "MEMO", "INV401KSOURCE", "CURRATE", "CURSYM", "BANKID", "BRANCHID", "ACCTID",
                                         "ACCTTYPE", "ACCTKEY", "DTSTART", "DTEND", "BALAMT", "DTASOF", "CURDEF",
                                         "CODE", "SEVERITY", "MESSAGE", "DTSERVER", "LANGUAGE", "TRNUID", "ORG",
                                         "FID", "DTPROFUP", "DTACCTUP", "INTU.BID", "MKTGINFO"};
    return leaves.contains(t);
}

// Aggregates of a statement: always closed, so a file that ends before their closing tags is
// incomplete.
bool isAggregateTag(const QString& t)
{
    static const QSet<QString> aggregates = {
        "OFX",      "SIGNONMSGSRSV1", "SONRS",    "STATUS",       "FI",       "BANKMSGSRSV1", "STMTTRNRS",
        "STMTRS",   "BANKACCTFROM",   "BANKACCTTO", "BANKTRANLIST", "STMTTRN", "LEDGERBAL",    "AVAILBAL",
        "CREDITCARDMSGSRSV1", "CCSTMTTRNRS", "CCSTMTRS", "CCACCTFROM", "CCACCTTO", "PAYEE", "CURRENCY",
        "ORIGCURRENCY", "BALLIST", "BAL"};
    return aggregates.contains(t);
}

// Tags whose closing tag appears somewhere in the file: those that may be aggregates.
QSet<QString> closedTags(const QString& s)
{
    QSet<QString> out;
    for (qsizetype i = s.indexOf(QLatin1String("</")); i >= 0; i = s.indexOf(QLatin1String("</"), i + 2)) {
        const qsizetype gt = s.indexOf(u'>', i);
        if (gt < 0) break;
        out.insert(s.mid(i + 2, gt - i - 2).trimmed().toUpper());
    }
    return out;
}

Node parse(const QString& s)
{
    const qsizetype begin = s.indexOf(QLatin1String("<OFX>"), 0, Qt::CaseInsensitive);
    if (begin < 0) throw BankFileError(0, "O arquivo não é um extrato OFX: não contém a marca <OFX>.");
    const QSet<QString> closable = closedTags(s);
    int line = 1 + int(s.left(begin).count(u'\n'));
    Node root;
    root.tag = "#";
    std::vector<Node*> stack{&root};
    qsizetype i = begin;
    const qsizetype n = s.size();
    auto advanceLines = [&](qsizetype from, qsizetype to) {
        for (qsizetype k = from; k < to; ++k)
            if (s[k] == u'\n') ++line;
    };
    while (i < n) {
        const qsizetype lt = s.indexOf(u'<', i);
        if (lt < 0) break;
        advanceLines(i, lt);
        const qsizetype gt = s.indexOf(u'>', lt);
        if (gt < 0) throw BankFileError(line, "Marca sem o sinal \">\" que a fecha: o arquivo está incompleto.");
        QString tag = s.mid(lt + 1, gt - lt - 1).trimmed();
        advanceLines(lt, gt);
        i = gt + 1;
        if (tag.startsWith(u'?') || tag.startsWith(u'!')) continue; // processing instructions, comments
        if (tag.startsWith(u'/')) {
            tag = tag.mid(1).trimmed().toUpper();
            // The closing tag of a leaf just read (XML form) closes nothing else.
            Node* top = stack.back();
            if (!top->children.empty() && top->children.back().leaf && top->children.back().tag == tag &&
                !top->children.back().closed) {
                top->children.back().closed = true;
                continue;
            }
            // Closes the aggregate and whatever was left open inside it.
            int k = int(stack.size()) - 1;
            while (k > 0 && stack[k]->tag != tag)
                --k;
            if (k == 0)
                throw BankFileError(line, QString("Marca de fechamento </%1> sem a marca de abertura.").arg(tag));
            stack[k]->closed = true;
            stack.resize(k);
            continue;
        }
        if (tag.endsWith(u'/')) continue; // empty XML element
        tag = tag.section(u' ', 0, 0).toUpper();
        const qsizetype next = s.indexOf(u'<', i);
        const QString text = s.mid(i, (next < 0 ? n : next) - i);
        Node node;
        node.tag = tag;
        node.line = line;
        const QString value = text.trimmed();
        Node* parent = stack.back();
        if (!value.isEmpty()) {
            node.leaf = true;
            node.value = unescape(value);
            parent->children.push_back(std::move(node));
            advanceLines(i, next < 0 ? n : next);
            i = next < 0 ? n : next;
        } else {
            // An element with nothing before the next tag: an aggregate, or an empty leaf
            // ("<MEMO></MEMO>", "<FITID>" with no value) that the next tag tells apart.
            const bool closesAtOnce = next >= 0 && s.mid(next, tag.size() + 3).toUpper() == "</" + tag + ">";
            if (closesAtOnce || (!isAggregateTag(tag) && (isLeafTag(tag) || !closable.contains(tag)))) {
                if (!closesAtOnce) {
                    // An empty leaf of the unclosed form.
                    node.leaf = true;
                    parent->children.push_back(std::move(node));
                    continue;
                }
                node.leaf = true;
                node.closed = true;
                parent->children.push_back(std::move(node));
                advanceLines(i, next + tag.size() + 3);
                i = next + tag.size() + 3;
                continue;
            }
            parent->children.push_back(std::move(node));
            stack.push_back(&parent->children.back());
        }
    }
    if (stack.size() > 1)
        throw BankFileError(line, QString("O arquivo terminou antes de fechar <%1>: está incompleto.")
                                      .arg(stack.back()->tag));
    return root;
}

// "20260105", "20260105120000", "20260105120000.000[-03:BRT]", "20260105[-3:EST]": the date is
// the first eight digits, the bank's own calendar day.
QDate parseDate(const QString& text, int line, const char* tag)
{
    const QString t = text.trimmed();
    static const QRegularExpression form(QStringLiteral("^(\\d{4})(\\d{2})(\\d{2})(\\d{0,6})(\\.\\d{1,3})?"
                                                        "(\\s*\\[[-+]?\\d{1,2}(\\.\\d+)?(:[A-Za-z]{0,6})?\\])?$"));
    const auto m = form.match(t);
    const QDate d = m.hasMatch() ? QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()) : QDate();
    if (!d.isValid())
        throw BankFileError(line, QString("Data inválida em %1: \"%2\".").arg(QLatin1String(tag), t.left(30)));
    return d;
}

// Balance lines some banks send among the transactions.
bool isBalanceRow(const QString& memo, const QString& name)
{
    auto norm = [](QString s) {
        s = s.normalized(QString::NormalizationForm_D);
        QString o;
        for (QChar c : s)
            if (c.category() != QChar::Mark_NonSpacing) o += c.toUpper();
        return o.simplified();
    };
    for (const QString& raw : {memo, name}) {
        const QString s = norm(raw);
        if (s.isEmpty()) continue;
        QString compact = s;
        compact.remove(u' ');
        if (compact.startsWith(QLatin1String("SALDO")) || s.startsWith(QLatin1String("SDO ")) || s == "SDO" ||
            s.startsWith(QLatin1String("S A L D O")))
            return true;
    }
    return false;
}

} // namespace

BankFile readOfx(const QByteArray& content)
{
    const Node root = parse(decode(content));
    BankFile f;
    f.format = "OFX";
    if (const Node* acct = root.find("BANKACCTFROM")) {
        f.bank = acct->text("BANKID");
        f.branch = acct->text("BRANCHID");
        f.account = acct->text("ACCTID");
    } else if (const Node* cc = root.find("CCACCTFROM")) {
        f.account = cc->text("ACCTID");
    }
    if (const Node* list = root.find("BANKTRANLIST")) {
        if (!list->text("DTSTART").isEmpty()) f.start = parseDate(list->text("DTSTART"), list->line, "DTSTART");
        if (!list->text("DTEND").isEmpty()) f.end = parseDate(list->text("DTEND"), list->line, "DTEND");
    }
    if (const Node* bal = root.find("LEDGERBAL")) {
        const QString amt = bal->text("BALAMT");
        if (!amt.isEmpty()) {
            f.closingBalance = parseBankAmount(amt);
            if (!f.closingBalance)
                throw BankFileError(bal->line, QString("Valor inválido em BALAMT: \"%1\".").arg(amt.left(30)));
        }
        if (!bal->text("DTASOF").isEmpty()) f.closingDate = parseDate(bal->text("DTASOF"), bal->line, "DTASOF");
    }
    std::vector<const Node*> trns;
    root.all("STMTTRN", trns);
    for (const Node* t : trns) {
        BankEvent e;
        e.line = t->line;
        const QString amt = t->text("TRNAMT");
        if (amt.isEmpty()) throw BankFileError(t->line, "Lançamento sem valor (TRNAMT).");
        const auto v = parseBankAmount(amt);
        if (!v) throw BankFileError(t->child("TRNAMT")->line, QString("Valor inválido em TRNAMT: \"%1\".").arg(amt.left(30)));
        if (t->text("DTPOSTED").isEmpty()) throw BankFileError(t->line, "Lançamento sem data (DTPOSTED).");
        e.date = parseDate(t->text("DTPOSTED"), t->child("DTPOSTED")->line, "DTPOSTED");
        e.amount = *v;
        e.type = t->text("TRNTYPE").toUpper();
        // A debit sent with a positive amount is still a debit.
        if (e.amount > Money() && (e.type == "DEBIT" || e.type == "CHECK" || e.type == "PAYMENT" ||
                                   e.type == "ATM" || e.type == "POS" || e.type == "FEE" || e.type == "SRVCHG"))
            e.amount = -e.amount;
        e.id = t->text("FITID");
        e.document = t->text("CHECKNUM");
        if (e.document.isEmpty()) e.document = t->text("REFNUM");
        const QString memo = t->text("MEMO"), name = t->text("NAME");
        e.memo = memo.isEmpty() ? name : (name.isEmpty() || memo.contains(name) ? memo : name + " - " + memo);
        if (isBalanceRow(memo, name)) {
            ++f.balanceRowsSkipped;
            continue;
        }
        f.events.push_back(std::move(e));
    }
    if (trns.empty() && !root.find("STMTRS") && !root.find("CCSTMTRS"))
        throw BankFileError(0, "O arquivo OFX não contém um extrato (STMTRS).");
    return f;
}

std::optional<Money> parseBankAmount(QStringView text)
{
    QString t = text.trimmed().toString();
    t.remove(u' ');
    if (t.isEmpty()) return std::nullopt;
    QString sign;
    if (t.startsWith(u'-') || t.startsWith(u'+')) {
        if (t[0] == u'-') sign = "-";
        t = t.mid(1);
    }
    const qsizetype dot = t.lastIndexOf(u'.'), comma = t.lastIndexOf(u',');
    const qsizetype mark = std::max(dot, comma);
    QString whole = mark < 0 ? t : t.left(mark), frac = mark < 0 ? QString() : t.mid(mark + 1);
    // The other mark, when both appear, groups thousands (in threes).
    const QChar group = mark == dot ? u',' : u'.';
    if (dot >= 0 && comma >= 0) {
        const QStringList parts = whole.split(group);
        for (int i = 1; i < parts.size(); ++i)
            if (parts[i].size() != 3) return std::nullopt;
        if (parts.front().isEmpty()) return std::nullopt;
        whole = parts.join(QString());
    }
    if (whole.isEmpty()) whole = "0";
    for (QChar c : whole + frac)
        if (!c.isDigit() || c.unicode() > 127) return std::nullopt;
    if (mark >= 0 && frac.isEmpty()) return std::nullopt;
    while (frac.size() > 2 && frac.endsWith(u'0'))
        frac.chop(1);
    if (frac.size() > 2 || whole.size() > 13) return std::nullopt;
    const auto m = Money::parse(QStringView(sign + whole + (frac.isEmpty() ? QString() : "." + frac)));
    if (!m || *m > Money::maximoArmazenavel() || *m < -Money::maximoArmazenavel()) return std::nullopt;
    return m;
}

} // namespace orv::server
