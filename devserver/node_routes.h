#pragma once

class ApiServer;
struct Backend;

// The catalogue, connect and disconnect.
void addNodeRoutes(ApiServer &server, Backend &backend);
