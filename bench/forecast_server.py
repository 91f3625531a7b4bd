#!/usr/bin/env python3
"""A forecast server on 127.0.0.1 that answers at once, for measured runs of
the brisel_e2e program (built against http://127.0.0.1:47391/v1/forecast).

    python3 bench/forecast_server.py [PORT]

Every request gets ten days of hourly data from 2026-12-16 00:00 Europe/Vienna
(UTC+1) in the service's own shape. The weather code changes every hour and
differs between places (by latitude), so the seven entries of a timeline and
the places of the Cities widget show many different skies."""
import json
import sys
from datetime import datetime, timedelta
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qs, urlparse

# One code per condition class, in an order that mixes day and night kinds.
CODES = [0, 1, 2, 3, 45, 51, 61, 65, 66, 68, 71, 75, 95, 96]
START = datetime(2026, 12, 16)


def body(latitude):
    shift = int(abs(latitude) * 7) % len(CODES)
    stamp = lambda d: d.strftime("%Y-%m-%dT%H:%M")
    hours = [START + timedelta(hours=i) for i in range(240)]
    is_day = [1 if 7 <= h.hour < 17 else 0 for h in hours]
    code = [CODES[(i + shift) % len(CODES)] for i in range(240)]
    days = [START + timedelta(days=j) for j in range(10)]
    now = 10  # the current block is at 10:00 local time
    return {
        "latitude": latitude, "longitude": 11.4, "generationtime_ms": 0.2,
        "utc_offset_seconds": 3600, "timezone": "Europe/Vienna", "timezone_abbreviation": "GMT+1",
        "elevation": 574.0,
        "current_units": {"time": "iso8601", "temperature_2m": "°C"},
        "current": {
            "time": stamp(hours[now]), "interval": 900, "temperature_2m": -2.4,
            "apparent_temperature": -6.1, "relative_humidity_2m": 81, "dew_point_2m": -5.2,
            "is_day": is_day[now], "precipitation": 0.3, "weather_code": code[now], "cloud_cover": 100,
            "pressure_msl": 1021.4, "wind_speed_10m": 7.9, "wind_direction_10m": 254,
            "wind_gusts_10m": 19.8, "visibility": 8400.0, "uv_index": 0.45,
        },
        "hourly_units": {"time": "iso8601"},
        "hourly": {
            "time": [stamp(h) for h in hours],
            "temperature_2m": [round(-10 + i * 0.1, 1) for i in range(240)],
            "weather_code": code,
            "precipitation_probability": [i % 100 for i in range(240)],
            "is_day": is_day,
        },
        "daily": {
            "time": [d.strftime("%Y-%m-%d") for d in days],
            "weather_code": [CODES[(j * 3 + shift) % len(CODES)] for j in range(10)],
            "temperature_2m_max": [1.5 + j for j in range(10)],
            "temperature_2m_min": [-6.5 + j for j in range(10)],
            "sunrise": [stamp(d + timedelta(hours=7, minutes=43)) for d in days],
            "sunset": [stamp(d + timedelta(hours=16, minutes=22)) for d in days],
            "uv_index_max": [round(0.9 + j * 0.1, 1) for j in range(10)],
            "precipitation_probability_max": [10 * j for j in range(10)],
        },
    }


class Handler(BaseHTTPRequestHandler):
    def do_GET(self):
        url = urlparse(self.path)
        if url.path != "/v1/forecast":
            self.send_error(404)
            return
        latitude = float(parse_qs(url.query).get("latitude", ["47.26"])[0])
        data = json.dumps(body(latitude)).encode()
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def log_message(self, *args):
        pass


if __name__ == "__main__":
    port = int(sys.argv[1]) if len(sys.argv) > 1 else 47391
    ThreadingHTTPServer(("127.0.0.1", port), Handler).serve_forever()
