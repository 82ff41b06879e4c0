// The statement index that read.dat's keys stand on: every command
// statement where the interpreter begins it, numbered after its label mark
// as voktool text extract numbers its contexts.
#include <string>
#include <utility>
#include <vector>

#include "script/script_compiler.h"
#include "script_fixture.h"

namespace vok::test {
namespace {

using StatementIndex = ScriptTest;

// (label, number) of each command, as the text extractor counts them.
std::vector<std::pair<std::string, int>> ExtractorPlaces(const std::string& source) {
  std::vector<std::pair<std::string, int>> out;
  std::string label;
  int number = 0;
  for (const script::SourceStatement& st : script::ListStatements(source)) {
    if (st.kind == script::SourceStatement::Kind::LabelMark) {
      label = st.name;
      number = 0;
    } else if (st.kind == script::SourceStatement::Kind::Command) {
      out.emplace_back(label, ++number);
    }
  }
  return out;
}

TEST_F(StatementIndex, NumbersAsTheExtractorAndBeginsWhereTheInterpreterDoes) {
  const std::string longArg(5000, 'x');
  const std::string cases[] = {
      "RIC(R1,=,1)\n&A&\nRIC(R2,=,2)\n;a comment\nRIC(R3,=,3)\n&B&\n\tRIC(R4,=,4)\n",
      // An unknown command takes the rest of its line.
      "&A&\nNOPE(1,2)\nRIC(R1,=,1)\n&B&\nRIC(R2,=,2)\n",
      // An argument longer than a token is passed over to its end.
      "&A&\nRIC(R1,=," + longArg + ")\nRIC(R2,=,2)\n",
      // A label marked twice starts its numbering again.
      "&A&\nRIC(R1,=,1)\n&A&\nRIC(R2,=,2)\nRIC(R3,=,3)\n",
  };
  for (const std::string& source : cases) {
    SCOPED_TRACE(source.substr(0, 60));
    ResetAllState();
    Load(source + "%\n");
    const script::StatementIndex index = script::IndexStatements();
    const auto expected = ExtractorPlaces(source);
    ASSERT_EQ(index.places.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
      const script::StatementPlace& p = index.places[i];
      EXPECT_EQ(index.labels[static_cast<size_t>(p.label)], expected[i].first) << i;
      EXPECT_EQ(p.number, expected[i].second) << i;
      // The interpreter begins the same statement there.
      ASSERT_EQ(script::ExecuteStatement(), script::Flow::Next);
      EXPECT_EQ(script::Runtime().statementBegin, p.begin) << i;
    }
  }
}

}  // namespace
}  // namespace vok::test
