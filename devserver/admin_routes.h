#pragma once

class ApiServer;
struct Backend;

// Loopback-only controls for demos and tests: sign-up codes, node status and
// servers, device sessions, releases.
void addAdminRoutes(ApiServer &server, Backend &backend);
