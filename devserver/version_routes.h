#pragma once

class ApiServer;
struct Backend;

// The current client version and the stand-in web user centre pages.
void addVersionRoutes(ApiServer &server, Backend &backend);
