#pragma once

class ApiServer;
struct Backend;

// The account summary, its devices, the session check and usage.
void addAccountRoutes(ApiServer &server, Backend &backend);
