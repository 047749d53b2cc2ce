// The open and save file panels, run as the zenity program with an argument vector, never a shell.
#include "ZenityFilePanel.h"

#include "core/Logger.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace gameplay
{
namespace platform
{

namespace
{

// Returns the first executable match in PATH order, or "" when there is none or PATH is unset.
std::string findOnPath(const char* program)
{
    const char* path = std::getenv("PATH");
    if (!path)
        return "";
    std::string folders(path);
    size_t start = 0;
    // The <= lets a trailing colon count as an empty last entry: for "/bin:" the final round
    // starts at 5, the string's size, and tries the current folder.
    while (start <= folders.size())
    {
        size_t end = folders.find(':', start);
        if (end == std::string::npos)
            end = folders.size();
        // An empty entry means the current folder.
        std::string folder = end > start ? folders.substr(start, end - start) : ".";
        std::string candidate = folder + "/" + program;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return "";
}

bool endsWith(const std::string& text, const std::string& suffix)
{
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Each element reaches zenity as one argument, so spaces and quotes in a title need no escaping.
std::vector<std::string> panelArguments(const std::string& program, const FilePanelRequest& request)
{
    std::vector<std::string> args = {program, "--file-selection"};
    if (request.mode == FilePanelRequest::SAVE)
        args.push_back("--save");
    if (!request.title.empty())
        args.push_back("--title=" + request.title);
    if (!request.allowedExtension.empty())
        args.push_back("--file-filter=*." + request.allowedExtension);
    if (!request.directory.empty())
    {
        // A trailing slash makes zenity open the folder rather than select it.
        std::string folder = request.directory;
        if (folder.back() != '/')
            folder += '/';
        args.push_back("--filename=" + folder);
    }
    return args;
}

}

// Blocks the calling thread until the panel closes. Cancelling and every failure both return "";
// only failures are logged.
std::string ZenityFilePanel::show(const FilePanelRequest& request)
{
    const std::string program = findOnPath("zenity");
    if (program.empty())
    {
        GP_WARN("No file panel can be shown: zenity is not on the PATH.");
        return "";
    }

    std::vector<std::string> args = panelArguments(program, request);
    std::vector<char*> argv;
    // The pointers refer into args, which must stay unchanged until the program has been spawned.
    for (std::string& arg : args)
        argv.push_back(&arg[0]);
    argv.push_back(nullptr);

    int fds[2];
    // Close-on-exec keeps both pipe ends out of zenity, while the copy that dup2 makes on standard
    // output stays open.
    if (pipe2(fds, O_CLOEXEC) != 0)
    {
        GP_WARN("Cannot make a pipe for zenity: %s.", std::strerror(errno));
        return "";
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    pid_t pid = 0;
    const int spawnError = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its write end, or the read loop below would never see the end of the
    // output.
    close(fds[1]);
    if (spawnError != 0)
    {
        close(fds[0]);
        GP_WARN("Cannot run '%s': %s.", program.c_str(), std::strerror(spawnError));
        return "";
    }

    std::string output;
    char buffer[4096];
    // Reads to the end before waiting for the exit, since a child blocked on a full pipe could not
    // finish. An interrupted read is retried.
    for (;;)
    {
        const ssize_t n = read(fds[0], buffer, sizeof(buffer));
        if (n > 0)
            output.append(buffer, static_cast<size_t>(n));
        else if (n == 0 || errno != EINTR)
            break;
    }
    close(fds[0]);

    int status = 0;
    // Collects the child so that it does not stay behind as a zombie.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR)
    {
    }
    if (!WIFEXITED(status))
    {
        GP_WARN("zenity ended without an exit status (signal %d).", WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        return "";
    }
    const int code = WEXITSTATUS(status);
    if (code == 1)
        return ""; // cancelled
    if (code != 0)
    {
        GP_WARN("zenity failed with exit status %d.", code);
        return "";
    }

    // zenity ends the path with a newline, which is not part of the name.
    while (!output.empty() && (output.back() == '\n' || output.back() == '\r'))
        output.pop_back();
    if (output.empty())
        return "";
    // When saving, a typed name may lack the extension: with "map" allowed, "level" becomes
    // "level.map" and "level.map" stays as it is.
    if (request.mode == FilePanelRequest::SAVE && !request.allowedExtension.empty() &&
        !endsWith(output, "." + request.allowedExtension))
        output += "." + request.allowedExtension;
    return output;
}

}
}
