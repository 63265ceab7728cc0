// fake_session_manager: an X session manager (XSMP, through libSM) that a test drives line by line: it accepts
// clients, and on "logout" ends the session as a desktop's manager does, with SaveYourself and then Die.
//
// It prints "listening NETWORK-IDS" once it listens (on local sockets only, no tcp), then one line per event:
// "registered", "saved SUCCESS RESTART-HINT" (the client's SaveYourselfDone, and the restart hint it set),
// "closed" (the client closed its connection). It reads "logout" (SaveYourself with shutdown, interaction
// allowed, then Die once the client is done), "cancel" (SaveYourself with shutdown, then ShutdownCancelled) and
// "end" or the end of its input, which ends it; and as a broken or hostile manager: "drop" (each client's connection
// closed without a word, as by a manager that crashed), "garbage" (64 KB of 0xff bytes to each client) and "flood"
// (5,000 SaveYourself messages to each client, whose answers it then never reads). The restart hint is
// SmRestartNever (3) for a client that asks never to be restarted with a saved session, -1 for one that did not say.
#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern "C" void _IceTransNoListen(const char *protocol);

namespace {

enum class Logout { None, Die, Cancel };

struct Client {
    SmsConn connection = nullptr;
    IceConn ice = nullptr;
    int restartHint = -1;
    Logout logout = Logout::None;
    bool closed = false;
    bool deaf = false; // its messages are no longer read
};

std::vector<Client *> clients;

void say(const std::string &line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

Client &clientOf(SmPointer data)
{
    return *static_cast<Client *>(data);
}

Status registerClient(SmsConn connection, SmPointer, char *previousId)
{
    std::free(previousId);
    char *id = SmsGenerateClientID(connection);
    if (id == nullptr) {
        return 0;
    }
    SmsRegisterClientReply(connection, id);
    std::free(id);
    say("registered");
    return 1;
}

void setProperties(SmsConn, SmPointer data, int count, SmProp **properties)
{
    for (int i = 0; i < count; ++i) {
        const SmProp *property = properties[i];
        if (std::strcmp(property->name, SmRestartStyleHint) == 0 && property->num_vals == 1
            && property->vals[0].length >= 1) {
            clientOf(data).restartHint = *static_cast<const unsigned char *>(property->vals[0].value);
        }
        SmFreeProperty(properties[i]);
    }
    std::free(properties);
}

void saveYourselfDone(SmsConn connection, SmPointer data, Bool success)
{
    Client &client = clientOf(data);
    say("saved " + std::to_string(success) + " " + std::to_string(client.restartHint));
    if (client.logout == Logout::Die) {
        SmsDie(connection);
    } else if (client.logout == Logout::Cancel) {
        SmsShutdownCancelled(connection);
    }
    client.logout = Logout::None;
}

void closeConnection(SmsConn connection, SmPointer data, int count, char **reasons)
{
    SmFreeReasons(count, reasons);
    Client &client = clientOf(data);
    client.closed = true;
    SmsCleanUp(connection);
    IceSetShutdownNegotiation(client.ice, False);
    IceCloseConnection(client.ice);
    say("closed");
}

// Requests the client makes that a test does not follow, answered as a manager must for the client to go on.
void interactRequest(SmsConn connection, SmPointer, int)
{
    SmsInteract(connection);
}
void interactDone(SmsConn, SmPointer, Bool) {}
void saveYourselfRequest(SmsConn, SmPointer, int, Bool, int, Bool, Bool) {}
void phase2Request(SmsConn connection, SmPointer)
{
    SmsSaveYourselfPhase2(connection);
}
void deleteProperties(SmsConn, SmPointer, int count, char **names)
{
    for (int i = 0; i < count; ++i) {
        std::free(names[i]);
    }
    std::free(names);
}
void getProperties(SmsConn connection, SmPointer)
{
    SmsReturnProperties(connection, 0, nullptr);
}

Status newClient(SmsConn connection, SmPointer, unsigned long *mask, SmsCallbacks *callbacks, char **)
{
    auto *client = new Client{.connection = connection, .ice = SmsGetIceConnection(connection)};
    clients.push_back(client);
    *mask = SmsRegisterClientProcMask | SmsInteractRequestProcMask | SmsInteractDoneProcMask
        | SmsSaveYourselfRequestProcMask | SmsSaveYourselfP2RequestProcMask | SmsSaveYourselfDoneProcMask
        | SmsCloseConnectionProcMask | SmsSetPropertiesProcMask | SmsDeletePropertiesProcMask
        | SmsGetPropertiesProcMask;
    *callbacks = SmsCallbacks{};
    callbacks->register_client = {registerClient, client};
    callbacks->interact_request = {interactRequest, client};
    callbacks->interact_done = {interactDone, client};
    callbacks->save_yourself_request = {saveYourselfRequest, client};
    callbacks->save_yourself_phase2_request = {phase2Request, client};
    callbacks->save_yourself_done = {saveYourselfDone, client};
    callbacks->close_connection = {closeConnection, client};
    callbacks->set_properties = {setProperties, client};
    callbacks->delete_properties = {deleteProperties, client};
    callbacks->get_properties = {getProperties, client};
    return 1;
}

// The test's clients are its own processes: no authentication.
Bool anyHost(char *)
{
    return True;
}

void logout(Logout how)
{
    for (Client *client : clients) {
        if (!client->closed) {
            client->logout = how;
            SmsSaveYourself(client->connection, SmSaveBoth, True, SmInteractStyleAny, False);
        }
    }
}

// Each client's connection shut down under libICE, which then sees it closed as the client does.
void drop()
{
    for (Client *client : clients) {
        if (!client->closed) {
            shutdown(IceConnectionNumber(client->ice), SHUT_RDWR);
        }
    }
}

void garbage()
{
    const std::vector<char> bytes(64 * 1024, static_cast<char>(0xff));
    for (Client *client : clients) {
        if (!client->closed) {
            std::size_t written = 0;
            while (written < bytes.size()) {
                const ssize_t put =
                    write(IceConnectionNumber(client->ice), bytes.data() + written, bytes.size() - written);
                if (put <= 0) {
                    break;
                }
                written += static_cast<std::size_t>(put);
            }
        }
    }
}

void flood()
{
    for (Client *client : clients) {
        if (!client->closed) {
            client->deaf = true;
            for (int i = 0; i < 5000; ++i) {
                SmsSaveYourself(client->connection, SmSaveLocal, False, SmInteractStyleNone, False);
            }
        }
    }
}

bool deaf(IceConn connection)
{
    return std::any_of(clients.begin(), clients.end(),
                       [&](const Client *client) { return client->ice == connection && client->deaf; });
}

} // namespace

int main()
{
    // A client that dies mid-message is no reason to end, as for a desktop's manager.
    signal(SIGPIPE, SIG_IGN);
    IceSetIOErrorHandler([](IceConn) {});
    // What a client reports of the garbage it was sent is no news.
    IceSetErrorHandler([](IceConn, Bool, int, unsigned long, int, int, IcePointer) {});
    char error[256] = "";
    if (!SmsInitialize("fake_session_manager", "1.0", newClient, nullptr, anyHost, sizeof error, error)) {
        std::fprintf(stderr, "fake_session_manager: %s\n", error);
        return 1;
    }
    _IceTransNoListen("tcp");
    int count = 0;
    IceListenObj *listeners = nullptr;
    if (!IceListenForConnections(&count, &listeners, sizeof error, error)) {
        std::fprintf(stderr, "fake_session_manager: %s\n", error);
        return 1;
    }
    for (int i = 0; i < count; ++i) {
        IceSetHostBasedAuthProc(listeners[i], anyHost);
    }
    char *ids = IceComposeNetworkIdList(count, listeners);
    say(std::string("listening ") + ids);
    std::free(ids);

    std::vector<IceConn> connections; // accepted, each a client or on its way to be one
    std::string input;
    for (bool running = true; running;) {
        std::vector<pollfd> fds{{STDIN_FILENO, POLLIN, 0}};
        for (int i = 0; i < count; ++i) {
            fds.push_back({IceGetListenConnectionNumber(listeners[i]), POLLIN, 0});
        }
        std::vector<IceConn> open = connections;
        std::erase_if(open, deaf);
        for (IceConn connection : open) {
            fds.push_back({IceConnectionNumber(connection), POLLIN, 0});
        }
        if (poll(fds.data(), fds.size(), -1) < 0) {
            continue;
        }
        if (fds[0].revents != 0) {
            char buffer[256];
            const ssize_t size = read(STDIN_FILENO, buffer, sizeof buffer);
            if (size <= 0) {
                break;
            }
            input.append(buffer, static_cast<std::size_t>(size));
            for (std::size_t end; (end = input.find('\n')) != std::string::npos;) {
                const std::string command = input.substr(0, end);
                input.erase(0, end + 1);
                if (command == "logout") {
                    logout(Logout::Die);
                } else if (command == "cancel") {
                    logout(Logout::Cancel);
                } else if (command == "drop") {
                    drop();
                } else if (command == "garbage") {
                    garbage();
                } else if (command == "flood") {
                    flood();
                } else if (command == "end") {
                    running = false;
                }
            }
        }
        for (int i = 0; i < count; ++i) {
            if (fds[1 + i].revents != 0) {
                IceAcceptStatus status{};
                if (IceConn connection = IceAcceptConnection(listeners[i], &status); connection != nullptr) {
                    connections.push_back(connection);
                }
            }
        }
        for (std::size_t i = 0; i < open.size(); ++i) {
            if (fds[1 + count + i].revents == 0) {
                continue;
            }
            IceConn connection = open[i];
            const IceProcessMessagesStatus status = IceProcessMessages(connection, nullptr, nullptr);
            if (status == IceProcessMessagesConnectionClosed) {
                std::erase(connections, connection); // closed by the client's CloseConnection, freed by now
            } else if (status == IceProcessMessagesIOError || IceConnectionStatus(connection) == IceConnectRejected) {
                // Gone without a word: a client that died, or one that never got through the setup.
                for (Client *client : clients) {
                    if (client->ice == connection && !client->closed) {
                        client->closed = true;
                        SmsCleanUp(client->connection);
                        say("closed");
                    }
                }
                IceSetShutdownNegotiation(connection, False);
                IceCloseConnection(connection);
                std::erase(connections, connection);
            }
        }
    }
    IceFreeListenObjs(count, listeners);
    return 0;
}
