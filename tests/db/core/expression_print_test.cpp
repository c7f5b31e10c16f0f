// A property of the expression parser: a random expression tree printed with
// as few parentheses as the precedence rules allow (and with random blanks,
// comments, letter case and operator spellings) parses to the tree's own
// postfix form; and the postfix form printed back as text parses to the
// same postfix form again.

#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "db/core/expression_parser.h"
#include "db/core/expression_tokenizer.h"
#include "db/core/text_utils.h"
#include "platform/rtl/text.h"
#include "tests/db/core/expression_support.h"

namespace {

// Binding levels of the grammar, loosest first.
enum Level { kLogical = 1, kNot, kComparison, kAdditive, kMultiplicative, kPower, kUnary, kAtom };

// Children are owned and kept in operand order, left to right: two for a binary operator, one for
// a unary one, none for a constant or a variable, and up to three for a generated function call.
struct Node {
  TDbExpressionTokenKind Kind;
  TDbVariant Value;  // constants, and the names of variables and functions
  std::vector<std::unique_ptr<Node>> Children;
};
using NodePtr = std::unique_ptr<Node>;

// The printer compares these levels to decide on parentheses, so they must agree with the parser's
// grammar. Constants, names and calls fall through to kAtom, which satisfies every demand.
int LevelOf(TDbExpressionTokenKind kind) {
  switch (kind) {
    case ekAnd:
    case ekOr:
    case ekXor:
      return kLogical;
    case ekNot:
      return kNot;
    case ekEqual:
    case ekNotEqual:
    case ekGreater:
    case ekLess:
    case ekGreaterOrEqual:
    case ekLessOrEqual:
      return kComparison;
    case ekPlus:
    case ekMinus:
    case ekLike:
    case ekNotLike:
    case ekIsNull:
    case ekIsNotNull:
      return kAdditive;
    case ekMultiply:
    case ekDivide:
    case ekModulo:
      return kMultiplicative;
    case ekPower:
      return kPower;
    case ekNegate:
      return kUnary;
    default:
      return kAtom;
  }
}

// The generator draws from this table and IsBinary searches it. An operator missing here would
// never be generated, and TreeOf would treat its token as a leaf.
constexpr TDbExpressionTokenKind kBinary[] = {
    ekAnd,         ekOr,   ekXor,   ekEqual, ekNotEqual, ekGreater,  ekLess,   ekGreaterOrEqual,
    ekLessOrEqual, ekPlus, ekMinus, ekLike,  ekNotLike,  ekMultiply, ekDivide, ekModulo,
    ekPower};

bool IsBinary(TDbExpressionTokenKind kind) {
  for (TDbExpressionTokenKind k : kBinary)
    if (k == kind) return true;
  return false;
}

bool IsUnary(TDbExpressionTokenKind kind) {
  return kind == ekNot || kind == ekNegate || kind == ekIsNull || kind == ekIsNotNull;
}

// Supplies the random tree and also the random choices made while printing it. The seed alone
// determines its state, which is why failure messages name the seed.
class Generator {
 public:
  explicit Generator(unsigned seed) : random_(seed) {}

  // The result lies in 0 to n - 1, so n must be above zero.
  int Below(int n) { return static_cast<int>(random_() % static_cast<unsigned>(n)); }
  bool Chance(int percent) { return Below(100) < percent; }

  // The depth bounds the recursion: at zero a leaf is forced, and before that one comes with a
  // chance of 25 percent. Of ten choices, 0 to 5 give a binary operator, 6 to 8 a unary one and 9
  // a call with 0 to 3 arguments.
  NodePtr Tree(int depth) {
    if (depth <= 0 || Chance(25)) return Leaf();
    auto node = std::make_unique<Node>();
    const int choice = Below(10);
    if (choice < 6) {
      node->Kind = kBinary[Below(std::size(kBinary))];
      node->Children.push_back(Tree(depth - 1));
      node->Children.push_back(Tree(depth - 1));
    } else if (choice < 9) {
      const TDbExpressionTokenKind unary[] = {ekNot, ekNegate, ekIsNull, ekIsNotNull};
      node->Kind = unary[Below(4)];
      node->Children.push_back(Tree(depth - 1));
    } else {
      const char* names[] = {"MIN", "f", "concat", "x_1", "Č"};
      node->Kind = ekFunction;
      node->Value = DbString(names[Below(5)]);
      for (int n = Below(4); n > 0; --n) node->Children.push_back(Tree(depth - 1));
    }
    return node;
  }

  // Blanks, line ends, tabs or a comment: something that separates tokens.
  std::string Gap() {
    const char* gaps[] = {" ", "  ", "\t", "\r\n", " /* note */ ", " /**/ "};
    return gaps[Below(6)];
  }

  // A keyword in upper, lower or mixed case.
  std::string Keyword(std::string word) {
    // Style 0 keeps upper case, 1 lowers every letter and 2 lowers every second one, so NOT
    // becomes NoT.
    const int style = Below(3);
    for (size_t i = 0; i < word.size(); ++i)
      if (style == 1 || (style == 2 && i % 2 == 1)) word[i] = AnsiLowerChar(word[i]);
    return word;
  }

 private:
  NodePtr Leaf() {
    auto node = std::make_unique<Node>();
    switch (Below(5)) {
      case 0:
        node->Kind = ekConstant;
        // One integer in three is the largest the parser accepts. None is negative, because a
        // minus sign would parse as a separate negation and change the postfix form.
        node->Value = DbInteger(Below(3) == 0 ? 2147483647 : Below(1000));
        break;
      case 1: {
        // Up to six digits scaled by a power of ten, so that the value reads
        // back exactly from its shortest text.
        node->Kind = ekConstant;
        // The exponent runs from -12 to 27; 2500 with -3, for example, gives 2.5.
        const std::string text =
            std::to_string(Below(1000000)) + "E" + std::to_string(Below(40) - 12);
        node->Value = DbFloat(SqlTextToFloat(text));
        break;
      }
      case 2: {
        const char* texts[] = {"", "abc", "it's", "a\\b", "\"q\"", "čaj\r\n", "*?[a-c]"};
        node->Kind = ekConstant;
        // One text in eight holds a zero byte, with its length given so that it isn't cut there.
        node->Value = DbString(Below(8) == 7 ? std::string("z\0z", 3) : texts[Below(7)]);
        break;
      }
      case 3:
        node->Kind = ekConstant;
        node->Value = DbBoolean(Chance(50));
        break;
      default: {
        // The last four names can't stand as plain words, so the printer has to quote them.
        const char* names[] = {"a", "b1", "_x", "čaj", "Price", "my name", "and", "x-y", "7up"};
        node->Kind = ekVariable;
        node->Value = DbString(names[Below(9)]);
      }
    }
    return node;
  }

  std::mt19937 random_;
};

// Prints `node`; `level` receives how tightly the text binds.
class Printer {
 public:
  explicit Printer(Generator& g) : g_(g) {}

  std::string Print(const Node& node, int& level) {
    level = LevelOf(node.Kind);
    const std::string gap = g_.Gap();
    switch (node.Kind) {
      case ekConstant:
        return Constant(node.Value);
      case ekVariable:
        return Name(node.Value.String);
      case ekFunction: {
        std::string text = Name(node.Value.String) + "(";
        // Commas and the closing parenthesis delimit an argument, so even the loosest level needs
        // no parentheses of its own.
        for (size_t i = 0; i < node.Children.size(); ++i)
          text += (i ? "," + g_.Gap() : "") + Operand(*node.Children[i], kLogical);
        return text + ")";
      }
      case ekNot:
        // Asking for a comparison puts parentheses around a nested NOT, since the parser refuses
        // NOT NOT a.
        return g_.Keyword("NOT") + gap + Operand(*node.Children[0], kComparison);
      case ekNegate:
        // Only an atom may follow the sign: --a is a syntax error, and -a ^ 2 would negate before
        // raising to the power.
        return "-" + Operand(*node.Children[0], kAtom);
      case ekIsNull:
        return Operand(*node.Children[0], kAdditive) + gap + g_.Keyword("IS") + g_.Gap() +
               g_.Keyword("NULL");
      case ekIsNotNull:
        return Operand(*node.Children[0], kAdditive) + gap + g_.Keyword("IS") + g_.Gap() +
               g_.Keyword("NOT") + g_.Gap() + g_.Keyword("NULL");
      // With a - (b - c), the right child has level 4 where 5 is needed and gets parentheses; (a -
      // b) - c prints without any.
      default:
        // Left-associative: the right operand must bind tighter.
        return Operand(*node.Children[0], level) + gap + Symbol(node.Kind) + g_.Gap() +
               Operand(*node.Children[1], level + 1);
    }
  }

 private:
  std::string Operand(const Node& node, int needed) {
    // The local variable keeps the caller's level intact, which Print still needs for its right
    // operand.
    int level;
    std::string text = Print(node, level);
    return level >= needed ? text : "(" + text + ")";
  }

  std::string Constant(const TDbVariant& value) {
    switch (value.Kind) {
      case vkInteger:
        return std::to_string(value.Integer);
      case vkFloat: {
        std::string text = FloatToSqlText(value.Float);
        // Without a point or an exponent, 5 would be read back as an integer constant.
        if (text.find_first_of(".E") == std::string::npos) text += ".0";
        return text;
      }
      case vkBoolean:
        return g_.Keyword(value.Boolean ? "TRUE" : "FALSE");
      default:
        return quote_.EncodeQuoted(value.String, '\'');
    }
  }

  // A plain word when the name reads as one, else a double-quoted name.
  std::string Name(const std::string& name) {
    // Bytes from 128 to 191 lead to quoting even where the tokenizer would take them as letters.
    // That does no harm, as a quoted name parses to the same variable.
    bool word = !name.empty() && !(name[0] >= '0' && name[0] <= '9');
    for (char c : name)
      word = word && (std::isalnum(static_cast<unsigned char>(c)) || c == '_' ||
                      static_cast<unsigned char>(c) >= 192);
    for (const char* keyword : {"AND", "OR", "NOT", "XOR", "LIKE", "IS", "NULL", "TRUE", "FALSE"})
      word = word && UpperCase(name) != keyword;
    return word ? name : quote_.EncodeQuoted(name, '"');
  }

  std::string Symbol(TDbExpressionTokenKind kind) {
    switch (kind) {
      case ekNotEqual:
        return g_.Chance(50) ? "<>" : "!=";
      case ekAnd:
      case ekOr:
      case ekXor:
      case ekLike:
        return g_.Keyword(OperatorText(kind));
      // The postfix text NOTLIKE would be read as a name, so the two words are printed with a gap
      // between them.
      case ekNotLike:
        return g_.Keyword("NOT") + g_.Gap() + g_.Keyword("LIKE");
      default:
        return OperatorText(kind);
    }
  }

  // Held by reference, so the generator must outlive the printer. Printing continues the random
  // sequence that built the tree.
  Generator& g_;
  TDbExpressionQuoteState quote_;
};

// Children come before their node, in the format of PostfixText. The parser emits an argument
// count as a constant, so it is written here too: MAX(a, 1) gives a 1 2 MAX().
void AppendPostfix(const Node& node, std::string& text) {
  for (const auto& child : node.Children) AppendPostfix(*child, text);
  if (!text.empty()) text += ' ';
  if (node.Kind == ekFunction)
    text += std::to_string(node.Children.size()) + " " + node.Value.String + "()";
  else if (node.Kind == ekConstant)
    text += ValueText(node.Value);
  else if (node.Kind == ekVariable)
    text += node.Value.String;
  else
    text += OperatorText(node.Kind);
}

// Rebuilds the tree that a postfix form describes.
NodePtr TreeOf(const TDbExpressionTokenList& tokens) {
  std::vector<NodePtr> stack;
  // The stack must not be empty here, so the tokens have to form a complete postfix expression.
  auto pop = [&] {
    NodePtr top = std::move(stack.back());
    stack.pop_back();
    return top;
  };
  for (const auto& token : tokens) {
    auto node = std::make_unique<Node>();
    node->Kind = token->Kind;
    node->Value = token->Value;
    if (token->Kind == ekFunction) {
      // The count lies on top of the arguments. They come off last first, so the children are
      // filled from the back.
      node->Children.resize(static_cast<size_t>(pop()->Value.Integer));
      for (auto it = node->Children.rbegin(); it != node->Children.rend(); ++it) *it = pop();
    } else if (IsBinary(token->Kind)) {
      // The right operand was pushed last and comes off first; swapping the two would turn a - b
      // into b - a.
      NodePtr right = pop();
      node->Children.push_back(pop());
      node->Children.push_back(std::move(right));
    } else if (IsUnary(token->Kind)) {
      node->Children.push_back(pop());
    }
    stack.push_back(std::move(node));
  }
  EXPECT_EQ(stack.size(), 1u);
  return stack.empty() ? nullptr : pop();
}

// Makes two round trips for each of 3000 seeds: tree to text to postfix form, then that form to a
// rebuilt tree, to new text and back. The second text draws fresh gaps and spellings, so it
// usually differs from the first while its postfix form must not.
TEST(ExpressionPrintTest, PrintedTreesParseToTheirPostfixForm) {
  TDbExpressionParser parser(new TDbExpressionTokenizer);
  for (unsigned seed = 1; seed <= 3000; ++seed) {
    Generator generator(seed);
    Printer printer(generator);
    const NodePtr tree = generator.Tree(6);
    std::string expected;
    AppendPostfix(*tree, expected);

    // Print requires this output, but a whole expression needs no parentheses, so the value isn't
    // used.
    int level;
    const std::string text = printer.Print(*tree, level);
    ASSERT_NO_THROW(parser.Parse(text)) << "seed " << seed << ": " << text;
    const std::string postfix = PostfixText(parser.ResultTokens());
    ASSERT_EQ(postfix, expected) << "seed " << seed << ": " << text;

    // Printed again from the parser's own postfix form.
    const std::string again = printer.Print(*TreeOf(parser.ResultTokens()), level);
    ASSERT_NO_THROW(parser.Parse(again)) << "seed " << seed << ": " << again;
    ASSERT_EQ(PostfixText(parser.ResultTokens()), postfix) << "seed " << seed << ": " << again;
  }
}

}  // namespace
