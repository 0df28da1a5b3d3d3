/*
 * Builds a small tree with two executable generators, a plain file, a link and a folder itself
 * named "scenarios", then runs find_generator() over a table of cases. Each case expects either a
 * path or the exact message.
 */
#include "run/generator_lookup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/sweep_fixture.h"

TEST(GeneratorLookup, GivenElseBesideElseOnThePath) {
  TempFolder temp;
  const std::string& t = temp.path;
  for (const char* dir : {"/bin", "/path", "/folder", "/folder/scenarios"}) {
    ::mkdir((t + dir).c_str(), 0777);
  }
  put_file(t + "/bin/scenarios", "#!/bin/sh\n");
  put_file(t + "/path/scenarios", "#!/bin/sh\n");
  put_file(t + "/bin/plain", "not executable");
  ::chmod((t + "/bin/scenarios").c_str(), 0755);
  ::chmod((t + "/path/scenarios").c_str(), 0755);
  ::chmod((t + "/bin/plain").c_str(), 0644);
  ::symlink((t + "/bin/scenarios").c_str(), (t + "/link").c_str());
  const std::string none =
      "cannot find the generator 'scenarios' beside scenario-sweep or on "
      "PATH; name it with --generator";
  // The folder of one generator named relative to here, which is skipped.
  char here[4096];
  ASSERT_NE(::getcwd(here, sizeof here), nullptr);
  // One "../" for each slash of the current folder climbs to the root: from /a/b, "../../" and
  // then the temporary path without its leading slash.
  std::string relative;
  for (const char* at = here; *at != '\0'; ++at)
    relative += *at == '/' ? "../" : "";
  relative += t.substr(1) + "/bin";
  // The right answer comes last: the first entry holds a real generator but is relative, and in
  // the second "scenarios" is a folder.
  const std::string search = relative + ":" + t + "/folder:" + t + "/path";
  const struct {
    const char* name;
    std::string given, self;
    const char* search;
    std::string path;  // or the message
    bool found;
  } kCases[] = {
      {"given, its link resolved", t + "/link", t + "/bin/scenario-sweep",
       nullptr, t + "/bin/scenarios", true},
      {"given, not executable", t + "/bin/plain", "", nullptr,
       "--generator: not an executable file: '" + t + "/bin/plain'", false},
      {"given, a folder", t + "/folder", "", nullptr,
       "--generator: not an executable file: '" + t + "/folder'", false},
      {"beside", "", t + "/bin/scenario-sweep", search.c_str(),
       t + "/bin/scenarios", true},
      {"on the path, relative folders and folders named so skipped", "",
       t + "/folder/scenario-sweep", search.c_str(), t + "/path/scenarios",
       true},
      {"nowhere", "", "", "", none, false},
      {"no path", "", "", nullptr, none, false},
  };
  for (const auto& c : kCases) {
    std::string path, err;
    EXPECT_EQ(find_generator(c.given, c.self, c.search, &path, &err), c.found)
        << c.name;
    // One field serves both outcomes: the path when found, the message otherwise.
    EXPECT_EQ(c.found ? path : err, c.path) << c.name;
  }
}
