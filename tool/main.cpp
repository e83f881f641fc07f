// corvane-tool: the collection from the command line. The command line is read here and each
// command handed to its own function; usage errors end with status 2.
#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "corvane_version.h"
#include "tool/commands.h"
#include "tool/toolTexts.h"

namespace {

void addPaths(CLI::App& command, ToolOptions& options) {
  command.add_option("PATH", options.paths, "image files and folders")->required();
}

void addRecursive(CLI::App& command, ToolOptions& options) {
  command.add_flag("-r,--recursive", options.recursive, "look in subfolders too");
}

void addKnown(CLI::App& command, ToolOptions& options) {
  command.add_option("--known", options.known, "an extra list of known dumps (CSV or Logiqx DAT)")
      ->type_name("LIST")
      ->allow_extra_args(false);
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Identifies, checks and renames PS2 BIOS images of a collection.", "corvane-tool"};
  // "/x" is a path, never an option, on Windows too (subcommands inherit this).
  app.allow_windows_style_options(false);
  app.set_version_flag("--version", "corvane-tool " CORVANE_VERSION);
  app.require_subcommand(1, 1);
  ToolOptions options;

  CLI::App* scan = app.add_subcommand("scan", "list every image found, one row each");
  addRecursive(*scan, options);
  scan->add_option("--format", options.formatName, "table (default), json or csv")
      ->check(CLI::IsMember({"table", "json", "csv"}));
  addKnown(*scan, options);
  addPaths(*scan, options);

  CLI::App* verify =
      app.add_subcommand("verify", "say of each image whether it is a known, whole dump");
  addRecursive(*verify, options);
  addKnown(*verify, options);
  addPaths(*verify, options);

  CLI::App* dupes = app.add_subcommand("dupes", "list the groups of byte-identical images");
  addRecursive(*dupes, options);
  dupes->add_option("--format", options.formatName, "table (default) or json")
      ->check(CLI::IsMember({"table", "json"}));
  addPaths(*dupes, options);

  CLI::App* rename = app.add_subcommand("rename", "rename known dumps to their canonical names");
  addRecursive(*rename, options);
  rename->add_flag("--apply", options.apply, "rename; without it only show what would be done");
  addKnown(*rename, options);
  addPaths(*rename, options);

  CLI::App* missing = app.add_subcommand("missing", "list the known dumps that no image found is");
  addRecursive(*missing, options);
  addKnown(*missing, options);
  addPaths(*missing, options);

  CLI::App* dat = app.add_subcommand("dat", "write the known table as a Logiqx XML DAT");
  addKnown(*dat, options);

  CLI::App* report =
      app.add_subcommand("report", "write the collection as one HTML page (or its values as JSON)");
  addRecursive(*report, options);
  report->add_option("-o,--output", options.output, "the page's file (\"-\": standard output)")
      ->required()
      ->type_name("FILE");
  report->add_option("--format", options.formatName, "html (default) or json")
      ->check(CLI::IsMember({"html", "json"}));
  report->add_option("--time", options.time, "the time the page gives (default: now)")
      ->type_name("TEXT");
  addKnown(*report, options);
  addPaths(*report, options);

  CLI::App* sets = app.add_subcommand("sets", "list the dump sets with their parts and region");
  addRecursive(*sets, options);
  sets->add_option("--format", options.formatName, "table (default), json or csv")
      ->check(CLI::IsMember({"table", "json", "csv"}));
  addKnown(*sets, options);
  addPaths(*sets, options);
  missing->add_flag("--parts", options.parts, "list the parts the dump sets lack instead");

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    std::fprintf(stderr, texts::usageErrorLine, e.what());
    return statusUsage;
  }

  options.format = formatNamed(options.formatName);
  int status = 0;
  if (*scan)
    status = scanCommand(options);
  else if (*verify)
    status = verifyCommand(options);
  else if (*dupes)
    status = dupesCommand(options);
  else if (*rename)
    status = renameCommand(options);
  else if (*missing)
    status = missingCommand(options);
  else if (*report)
    status = reportCommand(options);
  else if (*sets)
    status = setsCommand(options);
  else
    status = datCommand(options);
  // Rows that never reached their file (a full disk, a closed pipe) are a failure, not success.
  errno = 0;
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, texts::outputFailureLine, std::strerror(errno != 0 ? errno : EIO));
    return statusTrouble;
  }
  return status;
}
