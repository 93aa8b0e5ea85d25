// qorbusi-cli: a stand-in workstation program. It runs a script of the
// library's members, one per line (from the file named as its argument, or
// from standard input), and prints one line per result, event, error and
// record that the library hands to its channel. The channel is the script
// itself: "receive" lines are records from the server, "channel-state" sets
// the channel's state.
//
// Secrets never come from the arguments or the script: the database
// password is read from QORBUSI_DB_PASSWORD_FILE (a file) or
// QORBUSI_DB_PASSWORD.
#include "QorBusiClass.hpp"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace {

class CliWorkstation : public QorBusiClass
{
protected:
    void ChangeLinkState(int16_t state) override { std::cout << "event ChangeLinkState " << state << "\n"; }
    void ChangeCommState(int32_t state) override { std::cout << "event ChangeCommState " << state << "\n"; }
    void ChangeSchema() override { std::cout << "event ChangeSchema\n"; }
    void QorError(int32_t number) override
    {
        char hex[16];
        std::snprintf(hex, sizeof hex, "0x%08X", static_cast<unsigned>(number));
        std::cout << "event QorError " << hex << " " << ErrSorce() << " " << ErrDescr() << "\n";
    }
    void GetReply(const std::string &name, const std::string &xml) override
    {
        std::cout << "event GetReply " << name << " " << xml << "\n";
    }
};

std::string readPassword()
{
    if (const char *file = std::getenv("QORBUSI_DB_PASSWORD_FILE")) {
        std::ifstream in(file);
        std::string line;
        std::getline(in, line);
        return line;
    }
    if (const char *password = std::getenv("QORBUSI_DB_PASSWORD"))
        return password;
    return std::string();
}

std::string rest(std::istringstream &words)
{
    std::string text;
    std::getline(words, text);
    const auto start = text.find_first_not_of(' ');
    return start == std::string::npos ? std::string() : text.substr(start);
}

void result(const std::string &member, bool done)
{
    std::cout << member << " " << (done ? "True" : "False") << "\n";
}

int sendToScript(void *, const char *record, int syncRec)
{
    std::cout << "send sync=" << syncRec << " " << record << "\n";
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    std::ifstream file;
    if (argc > 1) {
        file.open(argv[1]);
        if (!file) {
            std::cerr << "qorbusi-cli: cannot read " << argv[1] << "\n";
            return 2;
        }
    }
    std::istream &script = argc > 1 ? static_cast<std::istream &>(file) : std::cin;
    CliWorkstation busi;
    qb_channel channel{};
    channel.send = sendToScript;
    qb_set_channel(busi.handle(), &channel);

    std::string line;
    while (std::getline(script, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::istringstream words(line);
        std::string member;
        words >> member;
        if (member.empty() || member[0] == '#')
            continue;
        if (member == "open-database") {
            std::string driver;
            words >> driver;
            const std::string password = readPassword();
            result(member, busi.Init(driver, rest(words), password.empty() ? nullptr : password.c_str()));
        } else if (member == "log-folder") {
            result(member, qb_set_log_folder(busi.handle(), rest(words).c_str()) != 0);
        } else if (member == "channel-state") {
            int state = -2;
            words >> state;
            result(member, qb_channel_state(busi.handle(), state) != 0);
        } else if (member == "receive") {
            result(member, qb_channel_receive(busi.handle(), rest(words).c_str()) != 0);
        } else if (member == "Connect") {
            int num = 0;
            words >> num;
            result(member, busi.Connect(num));
        } else if (member == "Closed") {
            result(member, busi.Closed());
        } else if (member == "GetVersion") {
            std::string version;
            busi.GetVersion(version);
            std::cout << member << " " << version << "\n";
        } else if (member == "GetLinkState") {
            int16_t state = 0;
            busi.GetLinkState(state);
            std::cout << member << " " << state << "\n";
        } else if (member == "GetCommState") {
            int32_t state = 0;
            busi.GetCommState(state);
            std::cout << member << " " << state << "\n";
        } else if (member == "ActionGetNames" || member == "ReplyGetNames") {
            const bool actions = member == "ActionGetNames";
            int32_t count = 0;
            actions ? busi.ActionGetCount(count) : busi.ReplyGetCount(count);
            std::cout << member;
            for (int32_t i = 0; i < count; ++i) {
                std::string name;
                actions ? busi.ActionGetName(i, name) : busi.ReplyGetName(i, name);
                std::cout << " " << name;
            }
            std::cout << "\n";
        } else if (member == "ActionSet") {
            result(member, busi.ActionSet(rest(words)));
        } else if (member == "ActionSend") {
            result(member, busi.ActionSend(rest(words)));
        } else if (member == "ParamListReset") {
            result(member, busi.ParamListReset());
        } else if (member == "ParamWalk") {
            // Every parameter of the current action: name and "*" if required.
            bool eot = false;
            std::cout << member;
            while (!eot) {
                std::string name;
                bool required = false;
                if (!busi.ParamGetNext(name, required, eot))
                    break;
                std::cout << " " << name << (required ? "*" : "");
            }
            std::cout << "\n";
        } else if (member == "ParamSet") {
            std::string name;
            words >> name;
            result(member, busi.ParamSet(name, rest(words)));
        } else if (member == "SetErrEventOff") {
            int off = 0;
            words >> off;
            result(member, busi.SetErrEventOff(off != 0));
        } else if (member == "ErrMsg") {
            std::cout << member << " " << busi.ErrMsg() << "\n";
        } else {
            std::cout << "unknown " << member << "\n";
        }
        qb_process_events();
    }
    return 0;
}
