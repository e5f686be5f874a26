/*
 * Compiles a filter expression over a table's columns into a tree once, then tests rows against
 * that tree. The parser reads one token ahead and descends by precedence: or, and, not,
 * comparison, primary. While parsing it matches field names to column indexes ignoring case and
 * converts constants to the compared column's kind, so evaluating a row does no name lookup or
 * text parsing of constants. A column compared with an integer or money constant becomes a special
 * node that reads the raw stored number. Any error throws Error with the "Filtro inválido: "
 * prefix and a 1-based position where one is known.
 */
#include "dataset/Filter.h"

#include "Error.h"

#include <cmath>

namespace orv::detail {

namespace {

enum class VK : uint8_t { Null, Int, Money, Float, Bool, Time, Str };

// A value during evaluation: numbers in i (Money as units, Time as naive ms) or f; text as a view.
struct V
{
    VK k = VK::Null;
    int64_t i = 0;
    double f = 0;
    // A non-owning view. For literals it is filled from Node::text at each evaluation, so moving a
    // node never leaves it pointing at moved-from characters.
    QStringView s;
};

enum class Op : uint8_t { Eq, Ne, Lt, Gt, Le, Ge };

// Turns a three-way result (negative, zero, positive) into the operator's answer; e.g. Le with c =
// -1 is true.
bool applyOp(Op op, int c)
{
    switch (op) {
    case Op::Eq:
        return c == 0;
    case Op::Ne:
        return c != 0;
    case Op::Lt:
        return c < 0;
    case Op::Gt:
        return c > 0;
    case Op::Le:
        return c <= 0;
    case Op::Ge:
        return c >= 0;
    }
    return false;
}

// Used when the literal is written first: "5 < Qtd" is rewritten as "Qtd > 5". Eq and Ne are
// returned unchanged.
Op flip(Op op)
{
    switch (op) {
    case Op::Lt:
        return Op::Gt;
    case Op::Gt:
        return Op::Lt;
    case Op::Le:
        return Op::Ge;
    case Op::Ge:
        return Op::Le;
    default:
        return op;
    }
}

// Uses only operator<, so a NaN operand would give 0 (equal); the float path rejects NaN before
// calling it.
template <typename T> int cmp3(T a, T b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Bool counts as a number, so true and false compare as 1 and 0.
bool isNumberish(VK k)
{
    return k == VK::Int || k == VK::Money || k == VK::Float || k == VK::Bool;
}

// Surrounding spaces are ignored and case is not; any other text, "1" included, gives nullopt.
std::optional<bool> boolFromText(QStringView s)
{
    s = s.trimmed();
    if (s.compare(u"true", Qt::CaseInsensitive) == 0) return true;
    if (s.compare(u"false", Qt::CaseInsensitive) == 0) return false;
    return std::nullopt;
}

// Three-way comparison across the value kinds; false when the two cannot be compared.
bool compareValues(const V& a, const V& b, int& out)
{
    // A null on either side makes the pair incomparable, so every operator, Ne included, is false
    // against null.
    if (a.k == VK::Null || b.k == VK::Null) return false;
    if (a.k == VK::Str && b.k == VK::Str) {
        out = a.s.compare(b.s);
        return true;
    }
    if (a.k == VK::Time && b.k == VK::Time) {
        out = cmp3(a.i, b.i);
        return true;
    }
    if (isNumberish(a.k) && isNumberish(b.k)) {
        // If either side is a float, all values become doubles; money units are divided by
        // Money::Scale first.
        if (a.k == VK::Float || b.k == VK::Float) {
            auto d = [](const V& v) {
                return v.k == VK::Float ? v.f : v.k == VK::Money ? double(v.i) / Money::Scale : double(v.i);
            };
            const double x = d(a), y = d(b);
            if (std::isnan(x) || std::isnan(y)) return false; // NaN compares with nothing
            out = cmp3(x, y);
        } else {
            // The exact path. Plain integers and booleans are scaled to money units in 128 bits,
            // so int64 times Scale cannot overflow. For example, Int 3 against Money 2.5 compares
            // 3·Scale with 2.5·Scale units.
            auto u = [](const V& v) {
                return v.k == VK::Money ? __int128(v.i) : __int128(v.i) * Money::Scale;
            };
            out = cmp3(u(a), u(b));
        }
        return true;
    }
    // Mixed kinds met only at run time (field against field): convert the text side.
    if (a.k == VK::Str || b.k == VK::Str) {
        const bool textLeft = a.k == VK::Str;
        const V& t = textLeft ? a : b;
        const V& o = textLeft ? b : a;
        V conv;
        if (o.k == VK::Time) {
            const auto ms = parseDateTimeMs(t.s);
            if (!ms) return false;
            conv.k = VK::Time, conv.i = *ms;
        } else if (o.k == VK::Bool) {
            const auto bv = boolFromText(t.s);
            if (!bv) return false;
            conv.k = VK::Bool, conv.i = *bv;
        } else {
            const auto m = Money::parse(t.s);
            if (!m) return false;
            conv.k = VK::Money, conv.i = m->units();
        }
        // The recursion keeps the original left/right order, so the sign of out stays right. conv
        // is never Str, so it ends after one level.
        return textLeft ? compareValues(conv, o, out) : compareValues(o, conv, out);
    }
    // Other mixed kinds, such as Time against Int or Bool against Time, never compare.
    return false;
}

} // namespace

// A tree node. And and Or hold two or more kids; Not, IsNull and IsNotNull hold one; Cmp holds two
// operands.
struct FilterProgram::Node
{
    enum Kind : uint8_t {
        And,
        Or,
        Not,
        Cmp,       // kids[0] op kids[1]
        CmpIntK,   // integer/boolean column against an integer constant
        CmpMoneyK, // money column against a constant in units
        IsNull,
        IsNotNull,
        FieldRef,
        Lit,
    } kind = Lit;
    Op op = Op::Eq;
    // Column index for FieldRef, CmpIntK and CmpMoneyK; -1 for nodes that name no column.
    int col = -1;
    int pos = 0; // where it starts in the text, for messages
    // The constant of a Lit, or the already converted constant of CmpIntK and CmpMoneyK.
    V lit;
    // For FieldRef it holds the field name without brackets.
    QString text; // owns a literal's characters
    std::vector<Node> kids;
};

namespace {

using Node = FilterProgram::Node;

struct Token
{
    // A bracketed Ident keeps its leading '[', which marks it as never being a keyword.
    enum Kind { End, Ident, Number, String, Op, LParen, RParen } kind = End;
    QString text;
    int pos = 0; // 1-based
};

// Text quoted in a message, cut so that a huge token cannot make a huge message.
QString shown(const QString& text)
{
    // For example, a 100-character token is shown as its first 60 characters followed by "...".
    return text.size() <= 60 ? text : text.left(60) + QStringLiteral("...");
}

[[noreturn]] void fail(const QString& what)
{
    throw Error(QStringLiteral("Filtro inválido: ") + what);
}

class Parser
{
public:
    // Reading the first token here means tok_ always holds the next unread token.
    Parser(QStringView text, const std::vector<Column>& cols) : s_(text), cols_(cols) { advance(); }

    // Text left over after a whole expression is an error. The top level must be boolean, so a
    // lone string field or number is rejected.
    Node parseAll()
    {
        Node n = parseOr();
        if (tok_.kind != Token::End) unexpected();
        requireBool(n);
        return n;
    }

private:
    QStringView s_;
    qsizetype i_ = 0;
    const std::vector<Column>& cols_;
    Token tok_;
    // Counts open parentheses and nested nots against kMaxFilterDepth. Chains of and/or are read
    // in loops and add no depth.
    int depth_ = 0;

    [[noreturn]] void unexpected()
    {
        if (tok_.kind == Token::End) fail(QStringLiteral("fim inesperado da expressão."));
        fail(QStringLiteral("'%1' inesperado na posição %2.").arg(shown(tok_.text)).arg(tok_.pos));
    }

    // Bracketed names never count as keywords, so [and] refers to a field named and.
    bool isKeyword(const char16_t* kw) const
    {
        return tok_.kind == Token::Ident && !tok_.text.startsWith(u'[') &&
               tok_.text.compare(QStringView(kw), Qt::CaseInsensitive) == 0;
    }

    void advance()
    {
        while (i_ < s_.size() && s_[i_].isSpace())
            ++i_;
        tok_ = Token();
        tok_.pos = int(i_) + 1;
        if (i_ >= s_.size()) return;
        const QChar c = s_[i_];
        if (c.isLetter() || c == u'_') {
            const qsizetype st = i_;
            while (i_ < s_.size() && (s_[i_].isLetterOrNumber() || s_[i_] == u'_'))
                ++i_;
            tok_.kind = Token::Ident;
            tok_.text = s_.mid(st, i_ - st).toString();
        } else if (c == u'[') {
            // A bracketed name runs to the first ']' with no escape, so it may contain spaces but
            // not ']'.
            const qsizetype close = s_.indexOf(u']', i_ + 1);
            if (close < 0) fail(QStringLiteral("falta ']' após a posição %1.").arg(tok_.pos));
            tok_.kind = Token::Ident;
            tok_.text = u'[' + s_.mid(i_ + 1, close - i_ - 1).toString();
            i_ = close + 1;
        } else if (c.isDigit() && c.unicode() <= '9') {
            const qsizetype st = i_;
            while (i_ < s_.size() && s_[i_].unicode() >= '0' && s_[i_].unicode() <= '9')
                ++i_;
            // The dot is taken only when a digit follows. Inputs such as "1.", "1.5.2" or "12abc"
            // then fail the check below.
            if (i_ + 1 < s_.size() && s_[i_] == u'.' && s_[i_ + 1].unicode() >= '0' &&
                s_[i_ + 1].unicode() <= '9') {
                ++i_;
                while (i_ < s_.size() && s_[i_].unicode() >= '0' && s_[i_].unicode() <= '9')
                    ++i_;
            }
            if (i_ < s_.size() && (s_[i_].isLetter() || s_[i_] == u'_' || s_[i_] == u'.'))
                fail(QStringLiteral("número mal formado na posição %1.").arg(tok_.pos));
            tok_.kind = Token::Number;
            tok_.text = s_.mid(st, i_ - st).toString();
        } else if (c == u'\'') {
            QString out;
            ++i_;
            for (;;) {
                if (i_ >= s_.size())
                    fail(QStringLiteral("texto sem aspas de fechamento na posição %1.").arg(tok_.pos));
                if (s_[i_] == u'\'') {
                    if (i_ + 1 < s_.size() && s_[i_ + 1] == u'\'') {
                        out.append(u'\'');
                        i_ += 2;
                        continue;
                    }
                    ++i_;
                    break;
                }
                out.append(s_[i_++]);
            }
            tok_.kind = Token::String;
            tok_.text = out;
        } else if (c == u'(' || c == u')') {
            tok_.kind = c == u'(' ? Token::LParen : Token::RParen;
            tok_.text = c;
            ++i_;
        } else if (c == u'=' || c == u'<' || c == u'>' || c == u'!' || c == u'-') {
            tok_.kind = Token::Op;
            tok_.text = c;
            ++i_;
            // Builds the two-character operators <>, <=, >= and !=; a '!' on its own is rejected.
            if (i_ < s_.size() && ((c == u'<' && (s_[i_] == u'>' || s_[i_] == u'=')) ||
                                   (c == u'>' && s_[i_] == u'=') || (c == u'!' && s_[i_] == u'='))) {
                tok_.text += s_[i_++];
            }
            if (tok_.text == u"!") fail(QStringLiteral("'!' inesperado na posição %1.").arg(tok_.pos));
        } else {
            fail(QStringLiteral("caractere '%1' inesperado na posição %2.").arg(c).arg(tok_.pos));
        }
    }

    void enter()
    {
        if (++depth_ > kMaxFilterDepth) fail(QStringLiteral("expressão aninhada demais."));
    }

    void requireBool(const Node& n)
    {
        // Only field references and literals need checking; comparisons and logical nodes are
        // boolean by construction. A string literal used as an and/or operand is rejected here.
        if (n.kind == Node::FieldRef) {
            // Integer flags (0/1) read as booleans too, whatever type a data set gave them.
            const FieldType t = cols_[size_t(n.col)].def.type;
            if (t != FieldType::Boolean && t != FieldType::Integer && t != FieldType::LargeInt)
                fail(QStringLiteral("o campo '%1' não é lógico.").arg(cols_[size_t(n.col)].def.name));
        } else if (n.kind == Node::Lit) {
            if (n.lit.k != VK::Bool)
                fail(
                    QStringLiteral("valor '%1' sem comparação na posição %2.").arg(shown(n.text)).arg(n.pos));
        }
    }

    // A single operand comes back unchanged, so no Or node ever has one kid. and binds tighter: "a
    // or b and c" gives Or(a, And(b, c)).
    Node parseOr()
    {
        Node first = parseAnd();
        if (!isKeyword(u"or")) return first;
        Node n;
        n.kind = Node::Or;
        n.pos = first.pos;
        requireBool(first);
        n.kids.push_back(std::move(first));
        while (isKeyword(u"or")) {
            advance();
            Node k = parseAnd();
            requireBool(k);
            n.kids.push_back(std::move(k));
        }
        return n;
    }

    Node parseAnd()
    {
        Node first = parseNot();
        if (!isKeyword(u"and")) return first;
        Node n;
        n.kind = Node::And;
        n.pos = first.pos;
        requireBool(first);
        n.kids.push_back(std::move(first));
        while (isKeyword(u"and")) {
            advance();
            Node k = parseNot();
            requireBool(k);
            n.kids.push_back(std::move(k));
        }
        return n;
    }

    // Each not adds a level and gives it back once its operand is parsed, so "not not x" nests two
    // levels.
    Node parseNot()
    {
        if (isKeyword(u"not")) {
            const int pos = tok_.pos;
            enter();
            advance();
            Node k = parseNot();
            --depth_;
            requireBool(k);
            Node n;
            n.kind = Node::Not;
            n.pos = pos;
            n.kids.push_back(std::move(k));
            return n;
        }
        return parseComparison();
    }

    static bool isOperand(const Node& n) { return n.kind == Node::FieldRef || n.kind == Node::Lit; }

    // Only a field or literal may be compared or tested for null. Comparisons do not chain: in "a
    // = 1 = 2", parseAll stops at the second '='.
    Node parseComparison()
    {
        Node left = parsePrimary();
        if (isKeyword(u"is")) {
            if (!isOperand(left)) unexpected();
            advance();
            bool negate = false;
            if (isKeyword(u"not")) {
                negate = true;
                advance();
            }
            if (!isKeyword(u"null")) unexpected();
            advance();
            Node n;
            n.kind = negate ? Node::IsNotNull : Node::IsNull;
            n.pos = left.pos;
            n.kids.push_back(std::move(left));
            return n;
        }
        // A '-' after an operand is not an operator; returning left leaves it to be reported as
        // unexpected.
        if (tok_.kind != Token::Op || tok_.text == u"-") return left;
        Op op;
        const QString& t = tok_.text;
        if (t == u"=")
            op = Op::Eq;
        else if (t == u"<>" || t == u"!=")
            op = Op::Ne;
        else if (t == u"<")
            op = Op::Lt;
        else if (t == u">")
            op = Op::Gt;
        else if (t == u"<=")
            op = Op::Le;
        else
            op = Op::Ge;
        const int opPos = tok_.pos;
        if (!isOperand(left)) unexpected();
        advance();
        Node right = parsePrimary();
        // The right side must also be a field or a literal; a parenthesized expression there is
        // rejected.
        if (!isOperand(right)) fail(QStringLiteral("comparação incompleta na posição %1.").arg(opPos));
        return makeComparison(std::move(left), op, std::move(right), opPos);
    }

    Node parsePrimary()
    {
        Node n;
        n.pos = tok_.pos;
        switch (tok_.kind) {
        // unexpected never returns, so these cases never fall through.
        case Token::End:
            unexpected();
        case Token::RParen:
            unexpected();
        case Token::LParen: {
            enter();
            advance();
            Node inner = parseOr();
            if (tok_.kind != Token::RParen) {
                if (tok_.kind == Token::End) fail(QStringLiteral("falta ')' no fim da expressão."));
                unexpected();
            }
            advance();
            --depth_;
            return inner;
        }
        case Token::Number:
            n = numberLiteral(tok_.text, false);
            n.pos = tok_.pos;
            advance();
            return n;
        case Token::Op:
            if (tok_.text == u"-") {
                advance();
                if (tok_.kind != Token::Number) unexpected();
                n = numberLiteral(tok_.text, true);
                // Position taken as one left of the digits, where the sign is expected.
                n.pos = tok_.pos - 1;
                advance();
                return n;
            }
            unexpected();
        case Token::String:
            n.kind = Node::Lit;
            n.text = tok_.text;
            n.lit.k = VK::Str;
            advance();
            return n;
        case Token::Ident:
            if (isKeyword(u"true") || isKeyword(u"false")) {
                n.kind = Node::Lit;
                n.lit.k = VK::Bool;
                n.lit.i = isKeyword(u"true");
                n.text = tok_.text;
                advance();
                return n;
            }
            // Bare keywords cannot be operands; such fields must be written in brackets.
            if (isKeyword(u"and") || isKeyword(u"or") || isKeyword(u"not") || isKeyword(u"is") ||
                isKeyword(u"null"))
                unexpected();
            {
                // The first column whose name matches ignoring case wins. Blob columns cannot be
                // compared.
                const QString name = tok_.text.startsWith(u'[') ? tok_.text.mid(1) : tok_.text;
                n.kind = Node::FieldRef;
                n.col = -1;
                for (size_t c = 0; c < cols_.size(); ++c) {
                    if (cols_[c].def.name.compare(name, Qt::CaseInsensitive) == 0) {
                        n.col = int(c);
                        break;
                    }
                }
                if (n.col < 0) fail(QStringLiteral("campo '%1' não encontrado.").arg(shown(name)));
                if (cols_[size_t(n.col)].def.type == FieldType::Blob)
                    fail(QStringLiteral("o campo '%1' não pode ser comparado.").arg(name));
                n.text = name;
                advance();
                return n;
            }
        }
        unexpected();
    }

    static Node numberLiteral(const QString& text, bool negative)
    {
        Node n;
        n.kind = Node::Lit;
        n.text = negative ? u'-' + text : text;
        bool ok = false;
        const qlonglong v = n.text.toLongLong(&ok);
        if (ok) {
            n.lit.k = VK::Int;
            n.lit.i = v;
            return n;
        }
        if (const auto m = Money::parse(QStringView(n.text)); m && n.text.contains(u'.')) {
            // Exact when it has at most four decimals; otherwise compare as a float.
            const qsizetype dot = n.text.indexOf(u'.');
            if (n.text.size() - dot - 1 <= Money::Decimals) {
                n.lit.k = VK::Money;
                n.lit.i = m->units();
                return n;
            }
        }
        n.lit.k = VK::Float;
        n.lit.f = n.text.toDouble();
        return n;
    }

    // Converts a literal to the kind of the column it is compared with (once, here, not per row).
    void coerceLiteral(Node& lit, FieldType type, int opPos)
    {
        V& v = lit.lit;
        if (isDateType(type)) {
            if (v.k != VK::Str)
                fail(QStringLiteral("tipos incompatíveis na comparação da posição %1.").arg(opPos));
            const auto ms = parseDateTimeMs(lit.text);
            if (!ms) fail(QStringLiteral("data inválida '%1'.").arg(shown(lit.text)));
            v.k = VK::Time;
            v.i = *ms;
        } else if (isNumericType(type)) {
            if (v.k == VK::Str) {
                auto m = Money::parse(QStringView(lit.text));
                if (!m) m = Money::parseBR(lit.text);
                if (!m) fail(QStringLiteral("'%1' não é um número.").arg(shown(lit.text)));
                v.k = VK::Money;
                v.i = m->units();
            }
        } else if (type == FieldType::Boolean) {
            if (v.k == VK::Str) {
                const auto b = boolFromText(lit.text);
                if (!b) fail(QStringLiteral("'%1' não é um valor lógico.").arg(shown(lit.text)));
                v.k = VK::Bool;
                v.i = *b;
            }
        } else if (isStringType(type)) {
            if (v.k == VK::Bool) {
                v.k = VK::Str;
                lit.text = v.i ? QStringLiteral("True") : QStringLiteral("False");
            }
        }
    }

    Node makeComparison(Node left, Op op, Node right, int opPos)
    {
        // Puts the field first so that the fast paths below need to handle only one orientation.
        if (left.kind == Node::Lit && right.kind == Node::FieldRef) {
            std::swap(left, right);
            op = flip(op);
        }
        if (left.kind == Node::FieldRef && right.kind == Node::Lit) {
            const FieldType ft = cols_[size_t(left.col)].def.type;
            coerceLiteral(right, ft, opPos);
            const VK k = right.lit.k;
            Node n;
            n.pos = left.pos;
            n.op = op;
            n.col = left.col;
            // Integer, LargeInt and Boolean columns against an Int or Bool constant compare the
            // raw stored number directly.
            if ((ft == FieldType::Integer || ft == FieldType::LargeInt || ft == FieldType::Boolean) &&
                (k == VK::Int || k == VK::Bool)) {
                n.kind = Node::CmpIntK;
                n.lit = right.lit;
                return n;
            }
            // An Int constant against a Money column is scaled to units. If that exceeds int64 it
            // takes the generic path, where compareValues works in 128 bits.
            if (ft == FieldType::Money && (k == VK::Money || k == VK::Int)) {
                if (k == VK::Int) {
                    const __int128 u = __int128(right.lit.i) * Money::Scale;
                    if (u > INT64_MAX || u < INT64_MIN) goto generic;
                    right.lit.i = int64_t(u);
                }
                n.kind = Node::CmpMoneyK;
                n.lit = right.lit;
                return n;
            }
        }
    generic:
        Node n;
        n.kind = Node::Cmp;
        n.op = op;
        n.pos = left.pos;
        n.kids.push_back(std::move(left));
        n.kids.push_back(std::move(right));
        // String views of literals point into their own text.
        for (Node& k : n.kids)
            if (k.kind == Node::Lit && k.lit.k == VK::Str) k.lit.s = QStringView();
        return n;
    }
};

// Null rows yield the Null kind. Date days are scaled to ms so that they compare with DateTime.
// Blob yields Null, and the parser never lets a blob be referenced.
V loadValue(const Column& c, uint32_t r)
{
    V v;
    if (c.null[r]) return v;
    switch (c.def.type) {
    case FieldType::Integer:
    case FieldType::LargeInt:
        v.k = VK::Int, v.i = c.num[r];
        break;
    case FieldType::Money:
        v.k = VK::Money, v.i = c.num[r];
        break;
    case FieldType::Float:
        v.k = VK::Float, v.f = c.dbl(r);
        break;
    case FieldType::Boolean:
        v.k = VK::Bool, v.i = c.num[r] != 0;
        break;
    case FieldType::Date:
        v.k = VK::Time, v.i = c.num[r] * kMsPerDay;
        break;
    case FieldType::DateTime:
        v.k = VK::Time, v.i = c.num[r];
        break;
    case FieldType::String:
    case FieldType::Memo:
        v.k = VK::Str, v.s = c.str(r);
        break;
    case FieldType::Blob:
        break;
    }
    return v;
}

V operandValue(const Node& n, const std::vector<Column>& cols, uint32_t r)
{
    if (n.kind == Node::FieldRef) return loadValue(cols[size_t(n.col)], r);
    V v = n.lit;
    if (v.k == VK::Str) v.s = n.text;
    return v;
}

// and/or short-circuit from left to right. Because comparisons against null are false, "not (x =
// 1)" is true for a null x while "x <> 1" is false.
bool eval(const Node& n, const std::vector<Column>& cols, uint32_t r)
{
    switch (n.kind) {
    case Node::And:
        for (const Node& k : n.kids)
            if (!eval(k, cols, r)) return false;
        return true;
    case Node::Or:
        for (const Node& k : n.kids)
            if (eval(k, cols, r)) return true;
        return false;
    case Node::Not:
        return !eval(n.kids[0], cols, r);
    case Node::CmpIntK:
    case Node::CmpMoneyK: {
        const Column& c = cols[size_t(n.col)];
        if (c.null[r]) return false;
        int64_t v = c.num[r];
        // Any nonzero stored boolean is read as 1, so "= true" matches it.
        if (c.def.type == FieldType::Boolean) v = v != 0;
        return applyOp(n.op, cmp3(v, n.lit.i));
    }
    case Node::Cmp: {
        int c = 0;
        if (!compareValues(operandValue(n.kids[0], cols, r), operandValue(n.kids[1], cols, r), c))
            return false;
        return applyOp(n.op, c);
    }
    case Node::IsNull:
    case Node::IsNotNull: {
        const Node& k = n.kids[0];
        // IS NULL on a literal is always false and IS NOT NULL always true.
        const bool isNull = k.kind == Node::FieldRef ? cols[size_t(k.col)].null[r] != 0 : false;
        return n.kind == Node::IsNull ? isNull : !isNull;
    }
    case Node::FieldRef: {
        const Column& c = cols[size_t(n.col)];
        // A null flag is false; otherwise any nonzero stored number is true.
        return !c.null[r] && c.num[r] != 0;
    }
    case Node::Lit:
        // Only Bool literals pass requireBool, so this is true exactly for true.
        return n.lit.i != 0;
    }
    return false;
}

} // namespace

FilterProgram::FilterProgram(const std::vector<Column>& columns) : cols_(columns) {}
FilterProgram::~FilterProgram() = default;

std::unique_ptr<FilterProgram> FilterProgram::compile(QStringView text, const std::vector<Column>& columns)
{
    // Blank or all-whitespace text yields nullptr, meaning no filter; callers must check for it
    // before calling matches.
    if (text.trimmed().isEmpty()) return nullptr;
    std::unique_ptr<FilterProgram> p(new FilterProgram(columns));
    Parser parser(text, columns);
    // A parse error throws from parseAll, so a program is returned only when fully built.
    p->root_ = std::make_unique<Node>(parser.parseAll());
    return p;
}

bool FilterProgram::matches(uint32_t row) const
{
    // row indexes each column's null and value arrays directly; no range check is made here.
    return eval(*root_, cols_, row);
}

} // namespace orv::detail
