#!/usr/bin/env python3
"""A forecast server on 127.0.0.1 that answers badly, for measured runs of
the brisel_e2e program (built against http://127.0.0.1:47391/v1/forecast).

    python3 bench/hostile_server.py PORT stall        takes the request, never answers
    python3 bench/hostile_server.py PORT large BYTES  a valid forecast of about BYTES,
                                                     its hourly arrays that long"""
import json
import sys
import time
from datetime import datetime, timedelta
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

START = datetime(2026, 12, 16)


def large_body(size):
    hours = max(240, size // 30)
    stamp = lambda d: d.strftime("%Y-%m-%dT%H:%M")
    times = [stamp(START + timedelta(hours=i)) for i in range(hours)]
    days = [(START + timedelta(days=j)).strftime("%Y-%m-%d") for j in range(10)]
    return json.dumps({
        "latitude": 47.26, "longitude": 11.4, "utc_offset_seconds": 3600, "timezone": "Europe/Vienna",
        "current": {"time": stamp(START + timedelta(hours=10)), "temperature_2m": -2.4,
                    "apparent_temperature": -6.1, "relative_humidity_2m": 81, "is_day": 1,
                    "weather_code": 3, "wind_speed_10m": 7.9, "wind_direction_10m": 254},
        "hourly": {"time": times, "temperature_2m": [round(-10 + (i % 200) * 0.1, 1) for i in range(hours)],
                   "weather_code": [(i * 7) % 4 for i in range(hours)],
                   "precipitation_probability": [i % 100 for i in range(hours)],
                   "is_day": [1 if 7 <= i % 24 < 17 else 0 for i in range(hours)]},
        "daily": {"time": days, "weather_code": [2] * 10, "temperature_2m_max": [1.0] * 10,
                  "temperature_2m_min": [-5.0] * 10, "sunrise": [d + "T07:40" for d in days],
                  "sunset": [d + "T16:20" for d in days]},
    }, separators=(",", ":")).encode()


class Handler(BaseHTTPRequestHandler):
    def do_GET(self):
        if MODE == "stall":
            time.sleep(3600)
            return
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(BODY)))
        self.end_headers()
        try:
            self.wfile.write(BODY)
        except (BrokenPipeError, ConnectionResetError):
            pass  # the client refused the body part way

    def log_message(self, *args):
        pass


if __name__ == "__main__":
    port, MODE = int(sys.argv[1]), sys.argv[2]
    BODY = large_body(int(sys.argv[3])) if MODE == "large" else b""
    server = ThreadingHTTPServer(("127.0.0.1", port), Handler)
    server.daemon_threads = True
    server.serve_forever()
