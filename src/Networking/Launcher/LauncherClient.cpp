#include "Networking/Launcher/LauncherClient.h"

#include "Common/Utility/LoggerHolder.h"
#include "Networking/Launcher/CloudPropertiesClient.h"

#include <exception>
#include <memory>

namespace tevra {

CloudPropertiesClient* LauncherClient = nullptr;

namespace {

LoggerHolder logger(L"Ostwin.Networking.CloudPropertiesClient");

// The owner behind LauncherClient; empty again once detach has deleted the client.
std::unique_ptr<CloudPropertiesClient> OwnedClient;

}  // namespace

void CreateLauncherClient(const std::string& host, int port)
{
    if (OwnedClient) return;
    try {
        OwnedClient = std::make_unique<CloudPropertiesClient>(host, port);
        LauncherClient = OwnedClient.get();
    } catch (const std::exception& failure) {
        TEVRA_LOG_ERROR(logger, L"Cannot make the launcher client: %S", failure.what());
    }
}

void DeleteLauncherClient()
{
    LauncherClient = nullptr;
    OwnedClient.reset();
}

bool AddPropertyObserver(CloudProperties::PropertyObserver* observer)
{
    if (!LauncherClient) return false;
    LauncherClient->AddPropertyObserver(observer);
    return true;
}

void RemovePropertyObserver(CloudProperties::PropertyObserver* observer)
{
    if (LauncherClient) LauncherClient->RemovePropertyObserver(observer);
}

}  // namespace tevra
