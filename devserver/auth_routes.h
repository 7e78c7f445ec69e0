#pragma once

class ApiServer;
struct Backend;

// Sign-up code, sign-up, log-in, token renewal and the web ticket.
void addAuthRoutes(ApiServer &server, Backend &backend);
